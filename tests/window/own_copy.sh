#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# With "CB" ticked the window's own Ctrl+C is not taken back in: the
# picture keeps its source, so Ctrl+S still writes beside it, and nothing
# is there to undo. A picture copied in another program is still taken.
# Usage: own_copy.sh MERVANE MERVANE_CONVERT   (run under xvfb-run)
set -euo pipefail
source "$(dirname "$0")/common.sh"
solid "$work/photo.png" '#336699' 300x200
solid "$work/other.png" '#996633' 90x70
start_mervane "$1" "$work/photo.png"
wait_title 'Size: 300 x 200 [100 %]'
unfold_toolbar
click_tool watchClipboardBox # "CB"
xdotool key ctrl+c
sleep 1
xdotool key ctrl+s
sleep 1
no_window 'Save As' || fail "the quick save asked for a name: the copy was taken back in"
wait_file "$work/photo[1].png"
[ "$(title)" = 'Size: 300 x 200 [100 %] - photo.png' ] || fail "the caption is '$(title)'"

clip image/png <"$work/other.png"
wait_title 'Size: 90 x 70 [100 %]'
echo "the own copy stayed out; another program's picture came in"
