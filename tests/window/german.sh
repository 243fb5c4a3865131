#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window and mervane-convert in German, chosen by LANG alone (no German
# locale needs to be generated: Qt reads the variable itself): the caption,
# the resize dialog, Qt's own file dialog, the picture's menu and the
# status line's hints are German, and the same screens in English differ
# exactly there; mervane-convert's help and errors are German too, with the
# same exit status.
# Usage: german.sh MERVANE MERVANE_CONVERT   (run under xvfb-run)
set -euo pipefail
source "$(dirname "$0")/common.sh"
mervane=$1
german=(env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=de_DE.UTF-8)
english=(env -u LC_MESSAGES -u LANGUAGE LC_ALL=C.UTF-8)

help=$("${german[@]}" "$2" --help)
grep -q '^Aufruf: mervane-convert \[Operationen...\] INPUT OUTPUT$' <<<"$help" || fail "help not German: $help"
grep -q -- '--version            die Version ausgeben und beenden' <<<"$help" || fail "option lines not German"
grep -q '^Rückgabewert:$' <<<"$help" || fail "no German exit statuses"
"${english[@]}" "$2" --help | grep -q '^usage: mervane-convert' || fail "help not English under C.UTF-8"
status=0
error=$("${german[@]}" "$2" --rotate up in.png out.png 2>&1) || status=$?
[ "$status" = 2 ] || fail "exit status $status for a bad option value"
[ "$error" = 'mervane-convert: --rotate braucht left oder right, nicht „up“' ] || fail "error: $error"
"${german[@]}" "$1" --help | grep -q '^Aufruf: mervane \[Bild\]$' || fail "mervane --help not German"
# What scripts read stays as it is: the tool bar's layout, and the report's
# fields and statuses (its error is the message, German).
[ "$("${german[@]}" "$1" --tool-bar-layout)" = "$("${english[@]}" "$1" --tool-bar-layout)" ] ||
  fail "--tool-bar-layout differs in German"
printf 'P6\n10 10\n255\nabc' >"$work/short.ppm"
report=$("${german[@]}" "$2" --report - -o "$work/out" "$work/short.ppm" 2>/dev/null) && fail "a damaged input converted"
grep -q '"status":"bad-input"' <<<"$report" || fail "report: $report"
grep -q '"error":"Beschädigte PNM-Datei: die Pixeldaten enden vorzeitig"' <<<"$report" || fail "report: $report"

# wait_dialog NAME: waits for a window of the program with that caption
# (searching by a name with umlauts does not match).
wait_dialog() {
  local id
  for _ in $(seq 1 100); do
    for id in $(xdotool search --onlyvisible --pid "$mervane_pid" 2>/dev/null); do
      [ "$(xdotool getwindowname "$id")" = "$1" ] && return 0
    done
    sleep 0.1
  done
  return 1
}

convert -size 1600x1200 xc:'#ff0000' "$work/photo.jpg"
# screens LANGUAGE: the window in that language (german or english), its
# menu and a tool's hint in screenshots; its caption must be $2, the resize
# dialog's $4 and the open dialog's (Qt's own text) $5.
screens() {
  local -n environment=$1
  mervane_launcher="${environment[*]}"
  start_mervane "$mervane" "$work/photo.jpg"
  wait_title "$2"
  # The menu over the picture.
  click_client 300 200 3
  sleep 0.5
  shot "$3-menu"
  xdotool key Escape
  sleep 0.3
  # A tool's hint in the status line, under the tool bar.
  unfold_toolbar
  move "$(tool_x resizeButton)" $((panel_y + 19))
  sleep 1.5
  shot "$3-hint"
  click_tool resizeDialogButton
  wait_dialog "$4" || fail "no dialog named '$4' in $1"
  xdotool key Escape
  sleep 0.3
  click_client 300 200 3
  xdotool key Down Return
  wait_dialog "$5" || fail "no dialog named '$5' in $1"
  xdotool key Escape
  sleep 0.3
  stop_mervane
}
# Qt's own texts are German with qt6-translations-l10n (which test.sh
# installs); without it they stay English and the program works all the same.
qt_open=Öffnen
if [ ! -e /usr/share/qt6/translations/qtbase_de.qm ]; then
  [ "${CI:-}" = true ] && fail "qt6-translations-l10n is not installed"
  echo "no qtbase_de.qm: Qt's file dialog stays English"
  qt_open=Open
fi
screens german "Größe: 1600 x 1200 [37 %]" de "Größe ändern" "$qt_open"
screens english "Size: 1600 x 1200 [37 %]" en "Resize" "Open"

# Where the two languages' screens differ: in the menu, and in the status
# line under the tool bar, not in the picture above them.
differs() { convert "$work/de-$1.png" "$work/en-$1.png" -crop "$2" +repage -compose difference -composite \
  -colorspace gray -threshold 0 -format '%[fx:round(mean*w*h)]' info:; }
menu=$(differs menu "200x300+$((cx + 300))+$((cy + 200))")
hint=$(differs hint "764x18+$cx+$((cy + panel_y + 40))")
picture=$(differs hint "300x100+$((cx + 300))+$((cy + 30))")
echo "pixels that differ: menu $menu, status line $hint, picture $picture"
((menu > 100)) || fail "the menu is not translated"
((hint > 100)) || fail "the status line's hint is not translated"
((picture == 0)) || fail "the picture differs between the languages"
echo "window and mervane-convert in German"
