#!/usr/bin/env bash
# Builds the library, the simulated adapters and the stress test with one
# sanitizer in a build folder of its own (build), or runs the stress test
# built there (run):
#   sanitize.sh build|run address|thread SOURCE_DIR BUILD_DIR CXX
set -eu
step=$1 san=$2 src=$3 bld=$4 cxx=$5
if [ "$step" = run ]; then
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
  exec "$bld/hvraid_stress"
fi
# A folder configured with another compiler starts afresh.
if [ -f "$bld/CMakeCache.txt" ] && ! grep -qx "CMAKE_CXX_COMPILER:[A-Z]*=$cxx" "$bld/CMakeCache.txt"; then
  rm -rf "$bld"
fi
cmake -S "$src/hvraid/tests/sanitize" -B "$bld" -DKIV_ROOT="$src" -DHV_SANITIZER="$san" \
      -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$bld" -j 3
