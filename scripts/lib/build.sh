# Shared by scripts/run, scripts/test and scripts/demo: one build folder, one compiler,
# and the options each script needs stated by that script, so switching between them
# rebuilds nothing of the program (except that a CI run, CI=true, builds with less
# debug information: see brovan_debug_info).

BUILD_DIR=${BUILD_DIR:-build}
# Cores to build on: BUILD_JOBS, or every core the process may use.
BUILD_JOBS=${BUILD_JOBS:-$(nproc)}
case "$BUILD_JOBS" in
  '' | *[!0-9]* | 0) echo "build: the number of jobs must be a positive whole number, not '$BUILD_JOBS'" >&2; exit 2 ;;
esac

# Clang 16 compiles the program's coroutines right where g++ 12 does not (see
# docs/ARCHITECTURE.md, "Build"); scripts/bootstrap installs it.
BROVAN_CXX=${BROVAN_CXX:-clang++-16}

# A CI run builds in a fresh clone that nobody debugs: file and line in backtraces are
# enough there, and they cost an eighth less to compile than full debug information.
brovan_debug_info() {
  if [ "${CI:-}" = "true" ]; then echo lines; else echo full; fi
}

brovan_configure() {
  local cache="$BUILD_DIR/CMakeCache.txt"
  local cxx
  cxx=$(command -v "$BROVAN_CXX") || {
    echo "build: the compiler $BROVAN_CXX is not installed (scripts/bootstrap installs clang-16)" >&2
    exit 1
  }
  # A folder configured for another compiler is configured anew (CMake cannot switch
  # compilers in place); its objects would not be reused anyway.
  if [ -f "$cache" ] && ! grep -qx "CMAKE_CXX_COMPILER:[A-Z]*=$cxx" "$cache"; then
    echo "build: $BUILD_DIR was configured for another compiler; configuring it anew"
    rm -rf "$cache" "$BUILD_DIR/CMakeFiles"
  fi
  # Options a hand-made configuration may have changed are stated again, so that a
  # sanitizer or a relaxed warning level never carries over into these builds.
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="$cxx" -DBROVAN_UNITY=ON -DBROVAN_PCH=OFF -DBROVAN_WERROR=ON \
    -DBROVAN_SANITIZE= -DBROVAN_DEBUG_INFO="$(brovan_debug_info)" "$@"
}
