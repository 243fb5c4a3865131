#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every change is a step, turns included: a framed band, then a quarter turn;
# the tool bar's undo takes back the turn alone, then the frame.
# Usage: undo_turn.sh MERVANE MERVANE_CONVERT   (run under xvfb-run)
set -euo pipefail
source "$(dirname "$0")/common.sh"
convert -size 600x400 xc:'#3366cc' -fill '#ffcc00' -draw 'rectangle 300,0 599,399' "$work/photo.png"
start_mervane "$1" "$work/photo.png"
wait_title 'Size: 600 x 400 [100 %]'
unfold_toolbar
click_tool frameWithBottomBandButton
wait_title_like 'Size: 600 x 4[1-9][0-9] \[*\]'
framed=$(title)
click_tool turnRightButton
wait_title_like 'Size: 4[1-9][0-9] x 600 \[*\]'
click_tool undoButton
wait_title "$framed"
shot turn-undone
click_tool undoButton
wait_title 'Size: 600 x 400 [100 %]'
# As opened: the caption names the file without the mark of a change.
[ "$(title)" = 'Size: 600 x 400 [100 %] - photo.png' ] || fail "the caption is '$(title)'"
echo "undo took back the turn, then the frame"
