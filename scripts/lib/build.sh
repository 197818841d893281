# Shared by scripts/run and scripts/test: one build folder, one compiler, the options
# each script needs stated by that script, so switching between them rebuilds nothing
# of the program.

BUILD_DIR=${BUILD_DIR:-build}
# Cores to build on: BUILD_JOBS, or every core of the machine.
BUILD_JOBS=${BUILD_JOBS:-$(nproc)}

# Clang 16 compiles the program's coroutines right where g++ 12 does not (see
# docs/ARCHITECTURE.md, "Build"); scripts/bootstrap installs it.
BROVAN_CXX=${BROVAN_CXX:-clang++-16}

brovan_configure() {
  local cache="$BUILD_DIR/CMakeCache.txt"
  local cxx
  cxx=$(command -v "$BROVAN_CXX")
  # A folder configured for another compiler is configured anew (CMake cannot switch
  # compilers in place); its objects would not be reused anyway.
  if [ -f "$cache" ] && ! grep -qx "CMAKE_CXX_COMPILER:[A-Z]*=$cxx" "$cache"; then
    echo "build: $BUILD_DIR was configured for another compiler; configuring it anew"
    rm -rf "$cache" "$BUILD_DIR/CMakeFiles"
  fi
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="$cxx" "$@"
}
