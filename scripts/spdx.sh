#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Puts the licence line at the head of every source file that lacks it
# (after a #! line), in the file's own comment style. With --check, changes
# nothing and lists the files that lack it (exit 1 when there are any).
#
# Usage: scripts/spdx.sh [--check]
set -euo pipefail
cd "$(dirname "$0")/.."
line='SPDX-License-Identifier: MIT'
check=false
[ "${1:-}" = --check ] && check=true

# The source files: C++, shell, CMake, make (debian/rules); data, pictures
# and the texts of the documentation are not source.
sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files --cached --others --exclude-standard
  else
    find . -path './build*' -prune -o -path ./.git -prune -o -path ./obj-\* -prune -o -type f -print | sed 's|^\./||'
  fi | grep -E '(\.(cpp|h|c|sh|bash|cmake)|(^|/)CMakeLists\.txt|^\.ci/run|^debian/rules)$' | sort
}

missing=0
while read -r file; do
  [ -f "$file" ] || continue
  head -n 3 "$file" | grep -q "$line" && continue
  if $check; then
    echo "$file: no \"$line\" at its head"
    missing=$((missing + 1))
    continue
  fi
  case $file in
  *.cpp | *.h | *.c) comment="// $line" ;;
  *) comment="# $line" ;;
  esac
  if head -n 1 "$file" | grep -q '^#!'; then
    sed -i "1a $comment" "$file"
  else
    sed -i "1i $comment" "$file"
  fi
  echo "$file"
done < <(sources)
if $check && [ $missing -gt 0 ]; then
  echo "$missing source files lack the licence line: run scripts/spdx.sh"
  exit 1
fi
exit 0
