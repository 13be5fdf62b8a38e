#!/usr/bin/env bash
# The rule against process-wide values below App/ names what it must and lets the accessors and
# App/ be: run on a small tree made here.
set -euo pipefail
rule="${1:?usage: no-process-values-below-app-catches.sh <rule script>}"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/Sources/OrriloApp/Services" "$tree/Sources/OrriloApp/Utilities" "$tree/Sources/OrriloApp/App" \
    "$tree/Sources/OrriloSupport"
cat >"$tree/Sources/OrriloApp/Services/Reads.cpp" <<'SOURCE'
QString folder()
{
    // qEnvironmentVariable in a comment is no read.
    return qEnvironmentVariable("XDG_DATA_HOME");
}
QString version() { return AppVersion::current(); }
void apply() { AppSettings::shared().store(); }
const char* home() { return ::getenv("HOME"); }
QString pictures() { return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation); }
SOURCE
cat >"$tree/Sources/OrriloSupport/Harness.cpp" <<'SOURCE'
Environment Harness::environment()
{
    return QProcessEnvironment::systemEnvironment().toStringList();
}
SOURCE
cat >"$tree/Sources/OrriloApp/Utilities/AppDisplayName.cpp" <<'SOURCE'
QString current() { return current(qEnvironmentVariable("ORRILO_APP_DISPLAY_NAME"), MainBundle::main()); }
UserDefaults AppDefaults::current()
{
    return of(OrriloReleaseTestConfiguration::current());
}
SOURCE
cat >"$tree/Sources/OrriloApp/App/Composes.cpp" <<'SOURCE'
AppSettings& settings() { return AppSettings::shared(); }
QString name() { return qEnvironmentVariable("ORRILO_APP_DISPLAY_NAME"); }
QString downloads() { return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation); }
SOURCE
cat >"$tree/Sources/OrriloApp/main.cpp" <<'SOURCE'
int main() { return AppVersion::current().isEmpty(); }
SOURCE

if report=$("$rule" "$tree" 2>&1); then
    echo "The rule passed a tree that reads process-wide values below App/." >&2
    exit 1
fi
expected='Sources/OrriloApp/Services/Reads.cpp:4:
Sources/OrriloApp/Services/Reads.cpp:6:
Sources/OrriloApp/Services/Reads.cpp:7:
Sources/OrriloApp/Services/Reads.cpp:8:
Sources/OrriloApp/Services/Reads.cpp:9:
Sources/OrriloSupport/Harness.cpp:3:'
named=$(grep -oE 'Sources/[^:]+:[0-9]+:' <<<"$report" | sort)
if [[ "$named" != "$(sort <<<"$expected")" ]]; then
    echo "The rule named other lines than expected:" >&2
    echo "$report" >&2
    exit 1
fi
