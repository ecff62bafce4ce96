# Runs the program with each command line that it answers instead of
# starting, and checks what it prints where and the exit status.
#   cmake -DPROGRAM=path/to/balanzo [-DEMULATOR=...] -P command_line_answers.cmake
set(failures 0)

# A folder of its own for the runs of `plan`, which read balanzo.ini there.
set(folder ${CMAKE_CURRENT_BINARY_DIR}/command_line_answers.d)
file(REMOVE_RECURSE ${folder})
file(MAKE_DIRECTORY ${folder})

# expect(<arguments as one ;-list> <status> <stdout regex> <stderr regex>)
function(expect arguments status out_regex err_regex)
  execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${arguments}
                  INPUT_FILE ${CMAKE_CURRENT_LIST_FILE} WORKING_DIRECTORY ${folder}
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

set(usage "Usage: balanzo \\[--help \\| --version \\| --tools\\]\n       balanzo plan [^\n]*\n(                    [^\n]*\n)*       balanzo --live [^\n]*\n       balanzo read [^\n]*\n                    [^\n]*\n")
expect("--version" 0 "^balanzo 1\\.0\n$" "^$")
expect("--help" 0 "^${usage}.*--version" "^$")
expect("--verbose" 2 "^$" "^balanzo: unrecognised argument '--verbose'\n${usage}$")
expect("--help;extra" 2 "^$" "^balanzo: unrecognised argument 'extra'\n${usage}$")
expect("-h" 2 "^$" "^balanzo: unrecognised argument '-h'\n${usage}$")
expect("--tools;--help" 2 "^$" "^balanzo: unrecognised argument '--help'\n${usage}$")

# plan: the loader's message and 255 without a readable balanzo.ini, status 2
# for a bad option, and the plan as JSON for the manual page's example.
set(plan plan --front 50 --right 50 --cross 50 --wheelbase 100 --track 60)
expect("${plan}" 255 "^$" "^Initialization file does not exist\n$")
file(WRITE ${folder}/balanzo.ini "-1,1,2\r\n")
expect("${plan}" 255 "^$" "^Input past end of file\n$")
file(WRITE ${folder}/balanzo.ini "-1,300,280,310,270,1160,49.1,50.9,50,50\r\n0,25.9,24.1,26.7,23.3,0,52.6\r\n")
expect("${plan};--per-turn;none" 2 "^$" "^balanzo plan: --per-turn 'none' is not a number\n${usage}$")
expect("${plan};--total;1200;--per-turn;10" 0
       "^{\"units\":\"lbs\",\"measured\":{[^}]*},\"target\":{\"LF\":300,[^}]*},\"change\":{[^}]*},\"ballast\":{\"mass\":40,\"x\":25,\"y\":0,[^}]*\"reachable\":true},\"wedge\":{\"diagonal\":-15,\"turns\":-1.5},\"move\":null,\"race\":null}\n$"
       "^$")
# A settings file named in letters outside ASCII (and outside the ANSI code
# page, on Windows) is found.
file(WRITE "${folder}/Größe-βήτα.ini" "-1,300,280,310,270,1160,49.1,50.9,50,50\r\n0,25.9,24.1,26.7,23.3,0,52.6\r\n")
file(REMOVE ${folder}/balanzo.ini)
expect("${plan};--file;Größe-βήτα.ini;--total;1200;--per-turn;10" 0 "^{\"units\":\"lbs\",.*\"ballast\":{\"mass\":40," "^$")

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
