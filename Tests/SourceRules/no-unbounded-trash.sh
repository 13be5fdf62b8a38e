#!/usr/bin/env bash
# Every move to the Trash goes through the platform's own Trash, whose calls are bounded: Qt's
# QFile::moveToTrash retries new names for as long as its record cannot be written, whatever the
# reason. Names every source that calls it.
set -euo pipefail
root="${1:?usage: no-unbounded-trash.sh <source root>}"
offenders=$(grep -rlE 'QFile::moveToTrash|\.moveToTrash\(\)|->moveToTrash\(\)' "$root/Sources" "$root/tools" || true)
if [[ -n "$offenders" ]]; then
    echo "Qt's own Trash in sources (use OrriloPlatform/Files/Trash.h instead):" >&2
    while IFS= read -r file; do
        echo "  ${file#"$root"/}" >&2
    done <<<"$offenders"
    exit 1
fi
