#!/usr/bin/env bash
# Application code does its file work through the platform's files room; the system's raw file
# headers belong there alone. Names every source that includes one.
set -euo pipefail
root="${1:?usage: no-raw-file-includes.sh <source root>}"
offenders=$(grep -rlE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(sys/stat|unistd|fcntl|dirent)\.h>' \
    "$root/Sources/OrriloApp" "$root/Sources/OrriloSupport" || true)
if [[ -n "$offenders" ]]; then
    echo "Raw file headers in application sources (use OrriloPlatform/Files instead):" >&2
    while IFS= read -r file; do
        echo "  ${file#"$root"/}" >&2
    done <<<"$offenders"
    exit 1
fi
