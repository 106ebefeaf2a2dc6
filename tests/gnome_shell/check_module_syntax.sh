#!/bin/sh
# check_module_syntax.sh FILE: fails when FILE does not parse as an ES module. Its imports need not resolve:
# gjs parses a module whole before it looks for what the module imports.
if ! command -v gjs >/dev/null 2>&1; then
    echo "SKIPPED: gjs is not installed (tools/install-deps.sh installs it)"
    exit 77
fi
exec gjs -m "$(dirname "$0")/check_module_syntax.js" "$1"
