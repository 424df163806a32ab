# Makes the Debian package of the build afresh in FOLDER, for the package
# tests:  cmake -D CPACK=cpack -D CONFIG=build/CPackConfig.cmake -D FOLDER=... -P make_package.cmake
file(REMOVE_RECURSE "${FOLDER}")
execute_process(COMMAND "${CPACK}" --config "${CONFIG}" -B "${FOLDER}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack failed: ${status}")
endif()
