#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Where an installed Mervane keeps the choices of whoever runs it: each
# program given is started in a real window as the user given, with a home
# of its own, and closed as a user closes it (which writes the settings).
# They must land in that home's .config/Mervane/mervane.dat and never
# beside the program. Run under xvfb-run with -ac, so that another user's
# program may use the display.
#
# Usage: settings_place.sh USER PROGRAM HOME [USER PROGRAM HOME...]
set -euo pipefail
source "$(dirname "$0")/../window/common.sh"
start_wm
while [ $# -ge 3 ]; do
  user=$1 program=$2 home=$3
  shift 3
  beside=$(dirname "$program")/mervane.dat
  [ ! -e "$beside" ] || fail "$beside is there before $program ran"
  setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups \
    env -i PATH=/usr/bin:/bin HOME="$home" DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb "$program" &
  mervane_pid=$!
  find_window
  stop_mervane
  [ ! -e "$beside" ] || fail "$program run by $user wrote its settings beside itself ($beside)"
  [ -s "$home/.config/Mervane/mervane.dat" ] ||
    fail "$program run by $user wrote no $home/.config/Mervane/mervane.dat"
  [ "$(stat -c %U "$home/.config/Mervane/mervane.dat")" = "$user" ] ||
    fail "$home/.config/Mervane/mervane.dat does not belong to $user"
  echo "$program run by $user keeps its settings in $home/.config/Mervane/mervane.dat"
done
