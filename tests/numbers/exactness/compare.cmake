# Runs the numbers check of the WebAssembly build (under node) and of the
# native build and fails unless both wrote the same bytes; on a difference
# it shows the first lines that differ.
#   cmake -DWASM=<numbers_exactness.js> -DNATIVE=<numbers_exactness>
#         -DEMULATOR=<node;...> -DOUT=<folder> -P compare.cmake
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${EMULATOR} ${WASM} ${OUT}/wasm.txt RESULT_VARIABLE wasm_status)
execute_process(COMMAND ${NATIVE} ${OUT}/native.txt RESULT_VARIABLE native_status)
if(NOT wasm_status EQUAL 0 OR NOT native_status EQUAL 0)
  message(FATAL_ERROR "the check did not run: wasm ${wasm_status}, native ${native_status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/wasm.txt ${OUT}/native.txt RESULT_VARIABLE differ)
if(differ)
  execute_process(COMMAND diff ${OUT}/native.txt ${OUT}/wasm.txt OUTPUT_VARIABLE difference)
  string(SUBSTRING "${difference}" 0 4000 difference)
  message(FATAL_ERROR "the WebAssembly build's numbers differ from the native build's (< native, > wasm):\n${difference}")
endif()
file(SIZE ${OUT}/native.txt size)
message(STATUS "both builds wrote the same ${size} bytes")
# Some 75 MB each: kept only when they differ.
file(REMOVE ${OUT}/wasm.txt ${OUT}/native.txt)
