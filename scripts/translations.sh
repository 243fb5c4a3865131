#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Brings every translations/mervane_LANG.ts up to date with the texts of
# the sources: new texts are added unfinished, texts no longer used are
# dropped. Translate the new entries (Qt Linguist, or by hand: fill in
# <translation> and remove type="unfinished"), then build.
# Usage: scripts/translations.sh [LANG...]   (a new LANG starts a new file)
set -euo pipefail
shopt -s nullglob
cd "$(dirname "$0")/.."
lupdate=${LUPDATE:-/usr/lib/qt6/bin/lupdate}
sources=(app imaging platform tools widgets)
files=(translations/mervane_*.ts)
for lang in "$@"; do
  files+=("translations/mervane_$lang.ts")
done
for ts in $(printf '%s\n' "${files[@]}" | sort -u); do
  [ -e "$ts" ] || [ "$#" -gt 0 ] || continue
  lang=$(basename "$ts" .ts)
  lang=${lang#mervane_}
  # No source lines in the files: they would change with every edit.
  "$lupdate" -silent -locations none -no-obsolete -source-language en -target-language "$lang" \
    -extensions cpp,h -I . "${sources[@]}" -ts "$ts"
done
