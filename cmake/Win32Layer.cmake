# The Win32 layer: the host program's window (host/windows) and the mutex, the window
# search and the spooler (src/platform/windows). Plain C++ and Win32 without Qt, one
# static library: the Windows build links it into `app`, the cross build (tests/wine)
# tests it under Wine.
function(brovan_add_win32_layer source_root)
  add_library(brovan_win32 STATIC
    ${source_root}/host/windows/win32_window.cpp
    ${source_root}/src/platform/windows/win32_calls.cpp
    ${source_root}/src/platform/windows/win_single_instance.cpp
    ${source_root}/src/platform/windows/win_spooler.cpp
    ${source_root}/src/platform/windows/runner_window_control.cpp
    ${source_root}/host/windows/engine_window.cpp
    ${source_root}/host/windows/host_program.cpp)
  target_include_directories(brovan_win32 PUBLIC ${source_root}/src ${source_root}/host)
  target_compile_definitions(brovan_win32 PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
    _WIN32_WINNT=0x0A00 WINVER=0x0A00)
  target_compile_features(brovan_win32 PUBLIC cxx_std_20)
  target_link_libraries(brovan_win32 PUBLIC winspool dwmapi shcore user32 gdi32 advapi32 comctl32 ole32 shell32)
endfunction()

# The Windows program's resources (icon group 101, the version block, the manifest) on
# `target`: the host program on Windows, and the Wine test that reads them back.
function(brovan_add_windows_resources target source_root)
  include(${source_root}/cmake/BrovanVersion.cmake)
  set(BROVAN_ICON_FILE ${source_root}/assets/windows/brovan_erp.ico)
  set(BROVAN_MANIFEST_FILE ${source_root}/host/windows/brovan_erp.manifest)
  configure_file(${source_root}/host/windows/brovan_erp.rc.in ${CMAKE_CURRENT_BINARY_DIR}/brovan_erp.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/brovan_erp.rc)
endfunction()
