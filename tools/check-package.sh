#!/bin/sh
# `make package`: checks the package that CPack built - its files against packaging/package-files.txt
# and the build's skin set, then lintian, which must find no error.
# check-package.sh PACKAGE.deb BUILD
set -eu
package=$1 build=$2
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

dpkg-deb --fsys-tarfile "$package" | tar -t | sed 's|^\./|/|' | grep -v '/$' >"$work/all"
grep -v '/Skins/' "$work/all" | sort >"$work/files"
grep -v '^#' "$source_dir/packaging/package-files.txt" | sort >"$work/expected"
if ! diff -u "$work/expected" "$work/files" >"$work/diff"; then
    echo "check-package: the package's files differ from packaging/package-files.txt (- expected, + packaged):" >&2
    tail -n +3 "$work/diff" >&2
    exit 1
fi

data=$(grep '/Strings.xml$' "$work/files" | sed 's|/Strings.xml$||')
grep "^$data/Skins/" "$work/all" | sed "s|^$data/Skins/||" | sort >"$work/skins"
(cd "$build/share/vexa-keyboard/Skins" && find . -type f ! -name .generated | sed 's|^\./||' | sort) >"$work/built-skins"
if ! diff -q "$work/built-skins" "$work/skins" >/dev/null; then
    echo "check-package: the package's skin set differs from the build's" >&2
    exit 1
fi

if ! command -v lintian >/dev/null 2>&1; then
    echo "check-package: lintian is not installed (tools/install-deps.sh installs it)" >&2
    exit 1
fi
lintian --fail-on error --allow-root "$package"
echo "check-package: $(basename "$package") holds $(wc -l <"$work/all") files; lintian finds no error"
