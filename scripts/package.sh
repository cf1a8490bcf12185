#!/usr/bin/env bash
# Builds the Debian packages from the release build and checks them with
# lintian: build/release/kestrova_<version>_amd64.deb (and, where the build
# has the Python module, python3-kestrova_<version>_amd64.deb), or with "arm64" from
# the arm64 cross build, build/arm64/kestrova_<version>_arm64.deb (its
# dependencies worked out from the arm64 libraries). Installs what is missing
# first, as scripts/deps.sh does: saying what, through sudo when not root,
# and with neither printing the command to run as root.
# Install the package, as root: apt-get install ./build/release/kestrova_*_amd64.deb
# Usage: scripts/package.sh [arm64]
set -euo pipefail
cd "$(dirname "$0")/.."
case ${1:-} in
    "") preset=release arch=amd64; scripts/deps.sh package ;;
    arm64) preset=arm64 arch=arm64; scripts/deps.sh package arm64 ;;
    *) echo "usage: scripts/package.sh [arm64]" >&2; exit 2 ;;
esac
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
(cd "build/$preset" && rm -f kestrova_*.deb && cpack -G DEB >/dev/null)
deb=$(ls build/$preset/kestrova_*_$arch.deb)
echo "built $deb"
# Errors fail the build; warnings and notes are shown.
lintian --fail-on error --tag-display-limit 0 -I "$deb" 2>&1 | grep -v 'running with root privileges' || true
lintian --fail-on error "$deb" >/dev/null 2>&1 || { echo "lintian found errors"; exit 1; }
echo "lintian: no errors"

# The Python module, where this build has it: python3-kestrova, in the
# place Debian's python3 looks (lib/python3/dist-packages), depending on
# numpy and on the libraries its binary links, as dpkg-shlibdeps finds them.
if [[ ! -d build/$preset/python/kestrova ]]; then
    echo "no Python module in this build: python3-kestrova is not built"
    exit 0
fi
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
root=$stage/root
DESTDIR=$root cmake --install "build/$preset" --prefix /usr --component python >/dev/null
mkdir -p "$root/usr/lib/python3/dist-packages"
mv "$root"/usr/lib/python3.*/site-packages/kestrova "$root/usr/lib/python3/dist-packages/"
rm -r "$root"/usr/lib/python3.*/
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$root"/usr/lib/python3/dist-packages/kestrova/*.so
chmod 0644 "$root"/usr/lib/python3/dist-packages/kestrova/*
doc=$root/usr/share/doc/python3-kestrova
install -d "$doc"
install -m 0644 packaging/copyright "$doc/copyright"
gzip -9nc packaging/changelog >"$doc/changelog.gz"
version=$(dpkg-deb -f "$deb" Version)
python=$(/usr/bin/python3 -c 'import sys; print("%d.%d" % sys.version_info[:2])')
mkdir -p "$stage/debian" "$root/DEBIAN"
printf 'Source: kestrova\n\nPackage: python3-kestrova\nArchitecture: any\n' >"$stage/debian/control"
module=$(cd "$stage" && echo root/usr/lib/python3/dist-packages/kestrova/_kestrova*.so)
shlibs=$(cd "$stage" && dpkg-shlibdeps -O "-e$module" | sed -n 's/^shlibs:Depends=//p')
size=$(du -sk --exclude=DEBIAN "$root" | cut -f1)
cat >"$root/DEBIAN/control" <<CONTROL
Package: python3-kestrova
Version: $version
Architecture: $arch
Maintainer: $(dpkg-deb -f "$deb" Maintainer)
Installed-Size: $size
Depends: python3 (>= $python), python3 (<< ${python%.*}.$((${python#*.} + 1))), python3-numpy, $shlibs
Section: python
Priority: optional
Description: register calculator for frequency-synthesised oscillators (Python 3)
 The kestrova module computes what the Kestrova window and kestrova-plan
 compute, digit for digit: the divider ratios R and N (split into P and S),
 the achieved output frequency, a DAC code and a gain code of a frequency-
 synthesised oscillator for one wanted frequency, or a list or a band as
 numpy columns; it decodes register sets and verifies plan files.
CONTROL
(cd "$root" && find usr -type f -exec md5sum {} +) >"$root/DEBIAN/md5sums"
pydeb=build/$preset/python3-kestrova_${version}_$arch.deb
dpkg-deb --root-owner-group --build "$root" "$pydeb" >/dev/null
echo "built $pydeb"
lintian --fail-on error --tag-display-limit 0 -I "$pydeb" 2>&1 | grep -v 'running with root privileges' || true
lintian --fail-on error "$pydeb" >/dev/null 2>&1 || { echo "lintian found errors in $pydeb"; exit 1; }
echo "lintian: no errors"
