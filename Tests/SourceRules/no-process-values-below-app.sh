#!/usr/bin/env bash
# Below App/ the code is handed its configuration: it reads no environment variable, asks
# QStandardPaths for no folder and calls no process-wide instance itself. Only the accessors that take nothing and are named for the process
# (current..., shared, processEnvironment) may do so in their own definitions, and only main.cpp
# and App/ call them. Names every line that breaks the rule.
set -euo pipefail
root="${1:?usage: no-process-values-below-app.sh <source root>}"
types='AppSettings|OrriloReleaseTestDiagnostics|OrriloReleaseTestConfiguration|AnalyticsTracker|AppDefaults|AppVersion|AppDisplayName|BackendConfiguration|QuickLookPreviewController|ScreenshotEditorManager'
mapfile -d '' files < <(find "$root/Sources/OrriloApp" "$root/Sources/OrriloSupport" \
    \( -path "$root/Sources/OrriloApp/App" -o -path "$root/Sources/OrriloApp/main.cpp" \) -prune -o \
    \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
offenders=$(awk -v types="$types" '
    FNR == 1 { header = "" }
    {
        line = $0
        sub(/\/\/.*/, "", line)
        # A definition starts at the first column; what follows belongs to it.
        if (line ~ /^[A-Za-z_]/ && line !~ /^(namespace|using|class|struct|enum|template|typedef|extern)[^A-Za-z0-9_]/)
            header = line
        # The name before the first parenthesis, and nothing between the parentheses.
        open = index(header, "(")
        accessor = open > 0 && substr(header, open + 1, 1) == ")" \
                   && substr(header, 1, open - 1) ~ /(^|[^A-Za-z0-9_])(current[A-Za-z0-9_]*|shared|processEnvironment)$/
        reads = line ~ /(^|[^A-Za-z0-9_])(getenv|qgetenv|secure_getenv)[[:space:]]*\(/ \
                || line ~ /qEnvironmentVariable/ || line ~ /QProcessEnvironment::systemEnvironment/ \
                || line ~ /QStandardPaths::[a-z]/ \
                || line ~ ("(^|[^A-Za-z0-9_])(" types ")::(shared|current)\\(\\)")
        if (reads && !accessor)
            printf "  %s:%d: %s\n", FILENAME, FNR, $0
    }' "${files[@]}")
if [[ -n "$offenders" ]]; then
    echo "Process-wide values read below App/ (hand them in from main.cpp or App/ instead):" >&2
    echo "${offenders//"$root"\//}" >&2
    exit 1
fi
