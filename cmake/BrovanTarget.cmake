# Compile settings shared by every target of our own.
function(brovan_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # -Wsubobject-linkage misfires in unity builds: a lambda of a .cpp included into
    # the unity file counts as coming from a header.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  if(BROVAN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE
    QT_NO_CAST_FROM_ASCII
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_STRICT_ITERATORS)
endfunction()

# Settings of every target under tests/: our defaults, and the test code's own
# optimisation level (the library under test keeps the program's). The test programs'
# code is straight-line cases that the optimiser spends most of its time on and that
# runs once: BROVAN_TEST_OPTIMIZE (-O0). The support code (the stand-in server, the
# harness, the tools) runs in the loops of the soak and the benchmarks:
# BROVAN_TEST_SUPPORT_OPTIMIZE (-O1), given as a second argument "SUPPORT".
function(brovan_test_target_defaults target)
  brovan_target_defaults(${target})
  set(level ${BROVAN_TEST_OPTIMIZE})
  if(ARGV1 STREQUAL "SUPPORT")
    set(level ${BROVAN_TEST_SUPPORT_OPTIMIZE})
  endif()
  if(NOT level STREQUAL "-O2")
    target_compile_options(${target} PRIVATE ${level})
  endif()
endfunction()

# The Qt headers that nearly every translation unit includes; precompiled once per target.
set(BROVAN_PCH_HEADERS
  <QtCore/QtCore>
  <QtGui/QtGui>
  <QtQml/QtQml>
  <QtNetwork/QtNetwork>
  <QCoro/QCoroTask>
  <memory> <optional> <vector> <functional> <string>)
