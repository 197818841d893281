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
# optimisation level (BROVAN_TEST_OPTIMIZE; the library under test keeps the program's).
function(brovan_test_target_defaults target)
  brovan_target_defaults(${target})
  if(NOT BROVAN_TEST_OPTIMIZE STREQUAL "-O2")
    target_compile_options(${target} PRIVATE ${BROVAN_TEST_OPTIMIZE})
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
