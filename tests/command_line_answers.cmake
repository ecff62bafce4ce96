# Runs the program with each command line that it answers instead of
# starting, and checks what it prints where and the exit status.
#   cmake -DPROGRAM=path/to/balanzo [-DEMULATOR=...] -P command_line_answers.cmake
set(failures 0)

# expect(<arguments as one ;-list> <status> <stdout regex> <stderr regex>)
function(expect arguments status out_regex err_regex)
  execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${arguments}
                  INPUT_FILE ${CMAKE_CURRENT_LIST_FILE}
                  RESULT_VARIABLE got_status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(problems "")
  if(NOT got_status STREQUAL status)
    string(APPEND problems " status ${got_status}, not ${status};")
  endif()
  if(NOT out MATCHES "${out_regex}")
    string(APPEND problems " stdout [${out}] does not match [${out_regex}];")
  endif()
  if(NOT err MATCHES "${err_regex}")
    string(APPEND problems " stderr [${err}] does not match [${err_regex}];")
  endif()
  if(problems)
    message(SEND_ERROR "balanzo ${arguments}:${problems}")
  else()
    message(STATUS "balanzo ${arguments}: ok")
  endif()
endfunction()

set(usage "Usage: balanzo \\[--help \\| --version\\]\n")
expect("--version" 0 "^balanzo 1\\.0\n$" "^$")
expect("--help" 0 "^${usage}.*--version" "^$")
expect("--verbose" 2 "^$" "^balanzo: unrecognised argument '--verbose'\n${usage}$")
expect("--help;extra" 2 "^$" "^balanzo: unrecognised argument 'extra'\n${usage}$")
expect("-h" 2 "^$" "^balanzo: unrecognised argument '-h'\n${usage}$")

# An answer that standard output does not take is a failure: status 1 and a
# line on stderr, not the answer's own status 0.
if(EXISTS /dev/full AND NOT EMULATOR)
  foreach(option --help --version)
    execute_process(COMMAND ${PROGRAM} ${option} INPUT_FILE ${CMAKE_CURRENT_LIST_FILE}
                    OUTPUT_FILE /dev/full RESULT_VARIABLE got_status ERROR_VARIABLE err)
    if(NOT got_status STREQUAL 1 OR NOT err MATCHES "^balanzo: cannot write to standard output: .+\n$")
      message(SEND_ERROR "balanzo ${option} >/dev/full: status ${got_status}, stderr [${err}]")
    else()
      message(STATUS "balanzo ${option} >/dev/full: ok")
    endif()
  endforeach()
endif()
