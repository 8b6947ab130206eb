#!/usr/bin/env bash
# DebianPackage.sh BUILD VERSION WORK - builds the Debian package as make deb does, into WORK, and checks it:
# the installed files, the computed library dependencies, and the programs run from the unpacked tree.
set -euo pipefail
build=$1 version=$2 work=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

rm -rf "$work"
mkdir -p "$work"
cpack -G DEB -B "$work" --config "$build/CPackConfig.cmake" >"$work/cpack.log" \
    || { cat "$work/cpack.log"; exit 1; }
package=$(find "$work" -maxdepth 1 -name "lexigraf_${version}_*.deb")
[ -n "$package" ] || { echo "FAIL: no lexigraf_${version}_*.deb in $work"; exit 1; }

[ "$(dpkg-deb -f "$package" Package)" = lexigraf ] || fail "the package is not named lexigraf"
[ "$(dpkg-deb -f "$package" Version)" = "$version" ] || fail "the package version is not $version"
depends=$(dpkg-deb -f "$package" Depends)
for library in libc6 libstdc++6 libpcre2-8-0 libqt6widgets6; do
    [[ $depends == *"$library "* || $depends == *"$library," || $depends == *"$library" ]] \
        || fail "Depends lacks $library: $depends"
done

contents=$(dpkg-deb --contents "$package" | awk '{print $NF}')
for file in ./usr/bin/lexigraf ./usr/bin/lexigraf-cli \
    ./usr/share/man/man1/lexigraf.1 ./usr/share/man/man1/lexigraf-cli.1 \
    ./usr/share/applications/lexigraf.desktop ./usr/share/mime/packages/lexigraf.xml \
    ./usr/share/icons/hicolor/scalable/apps/lexigraf.svg \
    ./usr/share/icons/hicolor/48x48/apps/lexigraf.png ./usr/share/icons/hicolor/256x256/apps/lexigraf.png \
    ./usr/share/bash-completion/completions/lexigraf-cli ./usr/share/doc/lexigraf/keywords-editor.html; do
    grep -qx -- "$file" <<<"$contents" || fail "the package lacks $file"
done
# Nothing of the build, the tests or the benchmarks goes in.
unexpected=$(grep -vE '^\./(usr/?$|usr/(bin|share)/)' <<<"$contents" || true)
[ -z "$unexpected" ] || fail "the package holds more: $unexpected"

dpkg-deb -x "$package" "$work/root"
[ "$("$work/root/usr/bin/lexigraf-cli" --version)" = "lexigraf-cli $version" ] || fail "the packaged lexigraf-cli does not run"
[ "$("$work/root/usr/bin/lexigraf" --version)" = "lexigraf $version" ] || fail "the packaged lexigraf does not run"

[ "$failures" -eq 0 ] || exit 1
echo "package $(basename "$package") checked"
