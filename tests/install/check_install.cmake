# Installs the build into a fresh prefix and checks that the installed program finds
# the application library beside it (through its run path), not the one in the build
# tree. Run by CTest:  cmake -DBUILD_DIR=... -DPREFIX=... -P check_install.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${err}")
endif()
file(GLOB_RECURSE programs "${PREFIX}/*/brovan_erp")
list(LENGTH programs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "no installed brovan_erp under ${PREFIX}")
endif()
list(GET programs 0 program)
execute_process(COMMAND readelf -d "${program}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT dynamic MATCHES "R(UN)?PATH[^\n]*\\$ORIGIN")
  message(FATAL_ERROR "the installed program has no run path relative to itself:\n${dynamic}")
endif()
if(dynamic MATCHES "R(UN)?PATH[^\n]*${BUILD_DIR}")
  message(FATAL_ERROR "the installed program still looks in the build tree:\n${dynamic}")
endif()
# ldd resolves the library as the loader will: from the prefix, never "not found".
execute_process(COMMAND ldd "${program}" OUTPUT_VARIABLE libraries RESULT_VARIABLE rc)
string(REGEX MATCH "libbrovan_app[^\n]*" line "${libraries}")
if(NOT rc EQUAL 0 OR line STREQUAL "" OR line MATCHES "not found" OR NOT line MATCHES "${PREFIX}")
  message(FATAL_ERROR "the installed program does not find its library in ${PREFIX}: '${line}'")
endif()
file(REMOVE_RECURSE "${PREFIX}")
