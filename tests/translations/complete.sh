#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every translation is complete and current: no entry is unfinished or
# left over from an older text, and lupdate run over the sources now (into
# a copy) finds no text that the file lacks, so a new text that is not yet
# translated fails here.
# Usage: complete.sh LUPDATE SOURCE_DIR
set -euo pipefail
lupdate=$1
cd "$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The messages of a .ts file, one a line: context, source and comment.
messages() {
  python3 - "$1" <<'PY'
import sys, xml.etree.ElementTree as ET
for context in ET.parse(sys.argv[1]).getroot().iter('context'):
    name = context.findtext('name')
    for m in context.iter('message'):
        print(repr((name, m.findtext('source'), m.findtext('comment') or '')))
PY
}
shopt -s nullglob
files=(translations/mervane_*.ts)
[ ${#files[@]} -gt 0 ] || { echo "FAIL: no translations/mervane_*.ts"; exit 1; }
failed=0
for ts in "${files[@]}"; do
  if grep -nE 'type="(unfinished|obsolete|vanished)"' "$ts"; then
    echo "FAIL: $ts has unfinished or obsolete entries (above)"
    failed=1
  fi
  cp "$ts" "$work/current.ts"
  "$lupdate" -silent -locations none -extensions cpp,h -I . app imaging platform tools widgets -ts "$work/current.ts"
  if ! diff <(messages "$ts" | sort) <(messages "$work/current.ts" | sort) >"$work/diff"; then
    echo "FAIL: $ts is not up to date with the sources (run scripts/translations.sh and translate):"
    sed -n 's/^> /  new: /p; s/^< /  gone: /p' "$work/diff"
    failed=1
  fi
done
[ "$failed" = 0 ] && echo "${#files[@]} translation(s) complete and current"
exit "$failed"
