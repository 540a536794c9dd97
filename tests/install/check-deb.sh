#!/usr/bin/env bash
# Builds the Debian package of a build with cpack into a temporary folder and checks it: its
# dependencies come from dpkg-shlibdeps, it holds the installed layout, and the programs run
# from its unpacked files.
#   check-deb.sh BUILD_DIR VERSION
set -uo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

check() {
    local what=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        echo "FAILED: $what"
        failed=$((failed + 1))
    fi
}

if ! cpack -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAILED: cpack -G DEB"
    exit 1
fi
deb=$work/out/tavrik_${version}_$(dpkg --print-architecture).deb
check "package named tavrik_<version>_<arch>.deb" test -s "$deb"

field() { dpkg-deb -f "$deb" "$1"; }
check "package name" test "$(field Package)" = tavrik
check "package version" test "$(field Version)" = "$version"
depends=$(field Depends)
for library in libc6 libqt6widgets6 libqt6printsupport6 libqscintilla2-qt6-15 libpcre2-8-0 \
    libjpeg62-turbo libpng16-16 libtiff6 libopenjp2-7 libvorbis0a qt6-qpa-plugins; do
    check "depends on $library" grep -q "\\b$library\\b" <<<"$depends"
done

dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents.txt"
for f in ./usr/bin/tavrik-batch ./usr/lib/tavrik/tavrik-slideshow ./usr/share/tavrik/CHARS.txt \
    ./usr/share/applications/com.morvantis.Tavrik.desktop ./usr/share/man/man1/tavrik-batch.1; do
    check "holds $f" grep -qx -- "$f" "$work/contents.txt"
done
check "holds nothing outside /usr" test -z "$(grep -v '^\./usr/\|^\./$' "$work/contents.txt")"

dpkg-deb -x "$deb" "$work/root"
check "unpacked tavrik-batch runs" test "$("$work/root/usr/bin/tavrik-batch" --version)" = \
    "tavrik-batch $version"

echo "package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
