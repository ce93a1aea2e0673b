#!/usr/bin/env bash
# Writes a package's Debian changelog from the project's history: one entry for the version,
# one item per change merged into the branch (first-parent commits, newest first), dated
# from the last commit (SOURCE_DATE_EPOCH when set).
#   changelog.sh SOURCE_DIR PACKAGE VERSION MAINTAINER OUTPUT
set -euo pipefail
source=$1 package=$2 version=$3 maintainer=$4 output=$5
if subjects=$(git -C "$source" log --first-parent --format=%s 2>/dev/null) && [ -n "$subjects" ]; then
    epoch=${SOURCE_DATE_EPOCH:-$(git -C "$source" log -1 --format=%ct)}
else
    subjects="Built from a source tree without its history."
    epoch=${SOURCE_DATE_EPOCH:-0}
fi
{
    echo "$package ($version) unstable; urgency=medium"
    echo
    while IFS= read -r subject; do
        fold -s -w 74 <<<"$subject" | sed -e 's/ *$//' -e '1s/^/  * /' -e '2,$s/^/    /'
    done <<<"$subjects"
    echo
    echo " -- $maintainer  $(LC_ALL=C date -u -R -d "@$epoch")"
} >"$output.new"
if cmp -s "$output.new" "$output"; then rm "$output.new"; else mv "$output.new" "$output"; fi
