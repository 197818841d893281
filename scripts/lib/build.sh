# Shared by scripts/run, scripts/test and scripts/demo: one build folder, one compiler,
# and the options each script needs stated by that script, so switching between them
# rebuilds nothing of the program. Each step says what it does and how far it is.

BUILD_DIR=${BUILD_DIR:-build}
# Cores to build on: BUILD_JOBS, or every core the process may use.
BUILD_JOBS=${BUILD_JOBS:-$(nproc)}
case "$BUILD_JOBS" in
  '' | *[!0-9]* | 0) echo "build: the number of jobs must be a positive whole number, not '$BUILD_JOBS'" >&2; exit 2 ;;
esac

# Clang 16 compiles the program's coroutines right where g++ 12 does not (see
# docs/ARCHITECTURE.md, "Build"); scripts/bootstrap installs it.
BROVAN_CXX=${BROVAN_CXX:-clang++-16}

# Debug information as CI builds it: file and line in backtraces, which cost far less
# to compile and link than full debug information. BROVAN_DEBUG_INFO=full (or none)
# asks for another level; the build folder is then configured for it.
brovan_debug_info() {
  case "${BROVAN_DEBUG_INFO:-lines}" in
    full | lines | none) echo "${BROVAN_DEBUG_INFO:-lines}" ;;
    *) echo "build: BROVAN_DEBUG_INFO must be full, lines or none, not '$BROVAN_DEBUG_INFO'" >&2; exit 2 ;;
  esac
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
  local debug
  debug=$(brovan_debug_info)
  echo "configure: $BUILD_DIR with $(basename "$cxx"), debug information: $debug"
  # Options a hand-made configuration may have changed are stated again, so that a
  # sanitizer or a relaxed warning level never carries over into these builds.
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="$cxx" -DBROVAN_UNITY=ON -DBROVAN_PCH=OFF -DBROVAN_WERROR=ON -DBROVAN_QML_BYTECODE=ON -DBROVAN_TEST_OPTIMIZE=-O0 -DBROVAN_TEST_SUPPORT_OPTIMIZE=-O1 -DBROVAN_STAND_IN_UNITY=ON \
    -DBROVAN_SANITIZE= -DBROVAN_DEBUG_INFO="$debug" "$@"
}

# Builds the targets named, saying how far it is ("build: 120 of 394 steps") instead of
# printing every compiler line; the compiler's output goes to $BUILD_DIR/build.log, and
# its end is shown when the build fails.
brovan_build() {
  local log="$BUILD_DIR/build.log"
  mkdir -p "$BUILD_DIR"
  echo "build: ${*:-everything} on $BUILD_JOBS cores (compiler output in $log)"
  local tty=0
  [ -t 1 ] && tty=1
  local targets=()
  [ $# -eq 0 ] || targets=(--target "$@")
  set +e
  NINJA_STATUS='@@ %f %t @@ ' cmake --build "$BUILD_DIR" --parallel "$BUILD_JOBS" "${targets[@]}" 2>&1 | tee "$log" | {
    shown=-1
    while IFS= read -r line; do
      case "$line" in
        "@@ "*)
          read -r _ done total _ <<<"$line"
          [ "$total" -gt 0 ] 2>/dev/null || continue
          if [ "$tty" -eq 1 ]; then
            printf '\rbuild: %s of %s steps' "$done" "$total"
          elif [ $((done * 10 / total)) -gt "$shown" ]; then
            shown=$((done * 10 / total))
            echo "build: $done of $total steps"
          fi ;;
      esac
    done
    [ "$tty" -eq 0 ] || echo
  }
  local status=${PIPESTATUS[0]}
  set -e
  if [ "$status" -ne 0 ]; then
    echo "build: failed; the end of $log:" >&2
    sed 's/^@@ [0-9]* [0-9]* @@ //' "$log" | tail -n 40 >&2
    return "$status"
  fi
  echo "build: done"
}
