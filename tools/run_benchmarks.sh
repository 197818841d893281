#!/usr/bin/env bash
# Runs every benchmark program of a build in one go, one after another, and sums up their
# goals: each program's output goes to <out-dir>/<program>.txt, the load average (1, 5
# and 15 minutes, and the cores) before and after each program goes beside its line, and
# the end lists every ratio that missed its goal. The views' programs (those that open a
# window) run under xvfb-run, as their files say; every program runs inside
# scripts/test-session, so none touches the user's own keyring or caches.
#   tools/run_benchmarks.sh [--build-dir build] [--out-dir out/bench] [--only name,name]
# Exits 1 when a goal was missed or a program failed, 0 when every goal was met.
set -uo pipefail
cd "$(dirname "$0")/.."
build=build
out=out/bench
only=
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build=$2; shift 2 ;;
    --out-dir) out=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    *) echo "run_benchmarks: unknown option $1" >&2; exit 2 ;;
  esac
done
[ -d "$build/bench" ] || { echo "run_benchmarks: no $build/bench (configure with -DBROVAN_BENCH=ON and build)" >&2; exit 2; }
mkdir -p "$out"

# Programs that show a window: a display is needed for the OpenGL renderer they measure.
views=" bank_import_bench banking_scroll_bench ledger_table_bench startup_bench "

load() { read -r one five fifteen _ < /proc/loadavg; echo "load $one/$five/$fifteen on $(nproc) cores"; }

summary="$out/summary.txt"
: > "$summary"
failed=0
start=$(date +%s)
echo "benchmarks of $build, $(date -u '+%Y-%m-%d %H:%M UTC'), $(load)" | tee -a "$summary"
for exe in "$build"/bench/*_bench; do
  [ -x "$exe" ] || continue
  name=$(basename "$exe")
  if [ -n "$only" ] && [[ ",$only," != *",$name,"* ]]; then continue; fi
  before=$(load)
  t0=$(date +%s)
  if [[ "$views" == *" $name "* ]]; then
    QT_QPA_PLATFORM=xcb timeout 1800 xvfb-run -a -s "-screen 0 1920x1080x24" scripts/test-session "$exe" > "$out/$name.txt" 2>&1
  else
    QT_QPA_PLATFORM=offscreen timeout 1800 scripts/test-session "$exe" > "$out/$name.txt" 2>&1
  fi
  rc=$?
  t1=$(date +%s)
  goals=$(grep -c '(goal <= ' "$out/$name.txt")
  missed=$(grep -c '(goal <= .*MISSED' "$out/$name.txt")
  state="every goal met"
  [ "$missed" -eq 0 ] || state="$missed missed"
  [ "$rc" -eq 0 ] || state="$state, exit $rc"
  [ "$rc" -eq 0 ] && [ "$missed" -eq 0 ] || failed=1
  echo "$name: $goals goal lines, $state, $((t1 - t0)) s; before: $before; after: $(load)" | tee -a "$summary"
done
echo | tee -a "$summary"
echo "missed:" | tee -a "$summary"
grep -H '(goal <= .*MISSED' "$out"/*_bench.txt | sed "s|^$out/||" | tee -a "$summary"
echo "all goal lines: $(cat "$out"/*_bench.txt | grep -c '(goal <= '), missed: $(cat "$out"/*_bench.txt | grep -c '(goal <= .*MISSED'), $(( $(date +%s) - start )) s in all; $(load)" | tee -a "$summary"
exit $failed
