#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that building, packaging (dpkg-dev: the
# package's library dependencies) and testing need, when missing.
# Usage: scripts/setup.sh [extra-package...]
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools librsvg2-bin libjpeg62-turbo-dev libturbojpeg0-dev libpng-dev zlib1g-dev libdeflate-dev
  libgif-dev libtiff-dev liblcms2-dev libexiv2-dev libheif-dev libavif-dev libwebp-dev libjxl-dev fonts-liberation
  fonts-dejavu-core libgtest-dev dpkg-dev libwayland-dev "$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; then
  "${sudo[@]}" apt-get update
  "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
