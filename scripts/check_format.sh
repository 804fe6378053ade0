#!/usr/bin/env bash
# Every C and C++ file of the tree is as clang-format makes it with the
# root's .clang-format: check_format.sh ROOT lists the files that are not
# and fails. Apply the style with: clang-format -i FILE...
set -eu
cd "$1"
command -v clang-format >/dev/null || { echo "clang-format is not installed (scripts/install-deps.sh)" >&2; exit 1; }
if [ -d .git ] || git rev-parse --git-dir >/dev/null 2>&1; then
  files=$(git ls-files '*.c' '*.cpp' '*.h' '*.hpp')
else
  files=$(find . -path ./build -prune -o -path './build-*' -prune -o -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \) -print)
fi
# Four clang-format processes at a time (the test takes four of ctest's slots).
bad=$(printf '%s\n' $files | xargs -n 40 -P 4 clang-format --dry-run 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: .*clang-format-violations.*/\1/p' | sort -u)
if [ -n "$bad" ]; then
  echo "not formatted by .clang-format:"
  printf '  %s\n' $bad
  exit 1
fi
echo "every C and C++ file is formatted by .clang-format ($(printf '%s\n' $files | wc -l) files)"
