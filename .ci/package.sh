#!/usr/bin/env bash
# CI: the installed program and its packages. A release build in
# build-release/; `cmake --install` into a temporary prefix with every file
# checked; the Debian package and the tarball; lintian clean (no error, no
# warning); the Debian package installed on this machine, `balanzo --version`
# run from PATH, and the package removed again.
set -euo pipefail
cd "$(dirname "$0")/.."

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }
fail() { echo "package check failed: $*" >&2; exit 1; }

version=$(sed -n 's/^project(balanzo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no version in CMakeLists.txt"

cmake --preset release >/dev/null
cmake --build --preset release --parallel "${BALANZO_JOBS:-$(nproc)}"

# cmake --install: the program, its manual page, the README and the licence.
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install build-release --prefix "$prefix" >/dev/null
expected="bin/balanzo
share/doc/balanzo/LICENSE
share/doc/balanzo/README.md
share/man/man1/balanzo.1"
installed=$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$installed" = "$expected" ] || fail "cmake --install gave:
$installed"
[ -x "$prefix/bin/balanzo" ] || fail "bin/balanzo is not executable"
[ "$("$prefix/bin/balanzo" --version)" = "balanzo $version" ] || fail "installed balanzo --version"
warnings=$(man --warnings -l "$prefix/share/man/man1/balanzo.1" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man --warnings: $warnings"

(cd build-release && cpack -G DEB && cpack -G TGZ)
deb="build-release/balanzo_${version}-1_$(dpkg --print-architecture).deb"
tgz="build-release/balanzo-${version}-Linux.tar.gz"
[ -f "$deb" ] || fail "$deb not made"
[ -f "$tgz" ] || fail "$tgz not made"
tar -tzf "$tgz" | grep -qx "balanzo-${version}-Linux/bin/balanzo" || fail "the tarball has no bin/balanzo"
echo "== $(basename "$deb"): $(stat -c %s "$deb") bytes; $(basename "$tgz"): $(stat -c %s "$tgz") bytes"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"

# Only the program, its documentation and its lintian overrides: no tests,
# no build files.
packaged=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $6}' | LC_ALL=C sort)
[ "$packaged" = "./usr/bin/balanzo
./usr/share/doc/balanzo/README.md
./usr/share/doc/balanzo/changelog.Debian.gz
./usr/share/doc/balanzo/copyright
./usr/share/lintian/overrides/balanzo
./usr/share/man/man1/balanzo.1.gz" ] || fail "the package holds:
$packaged"

echo "== lintian"
report=$(lintian --display-level '>=pedantic' "$deb" 2>&1 | grep -v 'running with root privileges' || true)
echo "${report:-(nothing to report)}"
if grep -qE '^[EW]: ' <<<"$report"; then fail "lintian reports errors or warnings"; fi

echo "== dpkg -i"
as_root dpkg -i "$deb"
[ "$(command -v balanzo)" = /usr/bin/balanzo ] || fail "balanzo is not /usr/bin/balanzo on PATH"
[ "$(balanzo --version)" = "balanzo $version" ] || fail "balanzo --version from PATH"
man -w balanzo | grep -q '/usr/share/man/man1/balanzo.1.gz' || fail "man -w balanzo"
as_root dpkg -r balanzo
[ ! -e /usr/bin/balanzo ] || fail "/usr/bin/balanzo left after dpkg -r"
echo "== packages: ok"
