#!/bin/sh
# Measures the processor time of each compile: used as the compiler launcher of a
# build folder made for measuring (docs/ARCHITECTURE.md, "Build"), it appends
# "user system object" to $BROVAN_COMPILE_CPU_LOG for every unit and runs the compile.
out=unknown
prev=
for a in "$@"; do
  [ "$prev" = "-o" ] && out=$a
  prev=$a
done
exec /usr/bin/time -a -o "${BROVAN_COMPILE_CPU_LOG:?set BROVAN_COMPILE_CPU_LOG}" -f "%U %S $out" "$@"
