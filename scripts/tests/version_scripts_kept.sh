#!/usr/bin/env bash
# Configures the tree twice in a folder of its own and checks that the second
# run leaves the generated linker version scripts (and with them every link
# that depends on them) untouched.
#   version_scripts_kept.sh SOURCE_DIR [BUILD_DIR CMAKE]
# Given the build tree, the folder starts with that tree's findings about the
# compilers and the thread library (the same CMake and compilers), so that the
# first run skips their detection; the project's own code still meets a fresh
# folder, and the generated files are all made new.
set -eu
source=$1
built=${2:-}
cmake=${3:-cmake}
# The folder (some 13 MB of generated files) goes to memory where the machine
# has a shared-memory file system: the two runs write it in full.
scratch=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch=/dev/shm
work=$(mktemp -d "$scratch/kivconf.XXXXXX")
trap 'rm -rf "$work"' EXIT
version=$("$cmake" --version | sed -n 's/^cmake version //p')
found="$built/CMakeFiles/$version"
if [ -n "$built" ] && [ -f "$found/CMakeCXXCompiler.cmake" ] && [ -f "$found/CMakeCCompiler.cmake" ] &&
  [ -f "$found/CMakeSystem.cmake" ]; then
  mkdir -p "$work/CMakeFiles/$version"
  cp "$found"/*.cmake "$found"/*.bin "$work/CMakeFiles/$version/"
  grep -E '^(CMAKE_PLATFORM_INFO_INITIALIZED|CMAKE_HAVE_LIBC_PTHREAD|CMAKE_C_COMPILER|CMAKE_CXX_COMPILER):' \
    "$built/CMakeCache.txt" >"$work/CMakeCache.txt"
fi
"$cmake" -S "$source" -B "$work" -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$work/first.log" 2>&1 || { cat "$work/first.log"; exit 1; }
maps=$(find "$work" -name '*.map' | sort)
[ -n "$maps" ] || { echo "no version scripts were generated"; exit 1; }
# The scripts are dated back to a fixed old time: a rewrite, however soon
# after the first run, gives its script the time of now.
touch -d @1000000000 $maps
before=$(for m in $maps; do stat -c '%n %y' "$m"; done)
"$cmake" -S "$source" -B "$work" >"$work/second.log" 2>&1 || { cat "$work/second.log"; exit 1; }
after=$(for m in $maps; do stat -c '%n %y' "$m"; done)
if [ "$before" != "$after" ]; then
  echo "configuring an unchanged tree rewrote version scripts:"
  diff <(echo "$before") <(echo "$after") || true
  exit 1
fi
echo "$(echo "$maps" | wc -l) version scripts kept their time stamps"
