# SPDX-License-Identifier: MIT
# Sourced by the real-window tests' common.sh (X11 and Wayland), after
# click_client and fail: the tool bar's controls by name.
# The tool bar, folded at the left edge and centred vertically (client 764 x 448).
panel_y=205
# tool_x NAME: the middle of a tool bar control across the bar, as the
# program lays it out (mervane --tool-bar-layout: name x y width height).
tool_x() {
  local x w
  [ -s "$work/tool-bar" ] || "$work/bin/mervane" --tool-bar-layout >"$work/tool-bar"
  read -r x w < <(awk -v name="$1" '$1 == name { print $2, $4 }' "$work/tool-bar")
  [ -n "$x" ] || return 1
  echo $((x + w / 2))
}
unfold_toolbar() { click_tool toolBarToggle; }
# click_tool NAME: the middle of a control of the unfolded tool bar.
click_tool() {
  local x
  x=$(tool_x "$1") || fail "no tool bar control named $1"
  click_client "$x" $((panel_y + 19))
}
