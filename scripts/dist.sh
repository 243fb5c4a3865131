#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes the source tarball mervane-VERSION.tar.xz (every file under
# mervane-VERSION/) of a commit, by git archive: the same bytes for the same
# commit. The version is the one NEWS gives at that commit.
#
# Usage: scripts/dist.sh [COMMIT [OUTDIR]]
#   COMMIT  default HEAD; a release is made from its tag (v0.1). "worktree"
#           takes the checkout as it is, uncommitted changes and new files
#           (not the ignored ones) included, for the package test.
#   OUTDIR  default: the current folder
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
commit=${1:-HEAD}
out=$(cd "${2:-.}" && pwd)
cd "$source_dir"
if [ "$commit" = worktree ]; then
  # The checkout's tree, written through an index of its own so that the
  # real one is left as it is.
  index=$(mktemp)
  trap 'rm -f "$index"' EXIT
  GIT_INDEX_FILE=$index git read-tree HEAD
  GIT_INDEX_FILE=$index git add -A
  commit=$(GIT_INDEX_FILE=$index git write-tree)
fi
version=$(git show "$commit:NEWS" | sed -nE 's/^Mervane ([0-9.]+) \([0-9-]+\)$/\1/p' | head -1)
[ -n "$version" ] || { echo "NEWS at $commit gives no version" >&2; exit 1; }
tarball=$out/mervane-$version.tar.xz
git archive --format=tar --prefix="mervane-$version/" "$commit" | xz -9 -T1 >"$tarball"
echo "$tarball"
