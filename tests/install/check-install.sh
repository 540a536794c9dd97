#!/usr/bin/env bash
# Installs a build into a temporary DESTDIR (prefix /usr) and checks the result as a user meets
# it: the layout, the installed tavrik-batch finding its data files and undoing a run, the
# desktop entry and AppStream file (when the validators are installed), the manual pages
# rendered by man, and the bash completion.
#   check-install.sh BUILD_DIR VERSION
set -uo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dest=$work/root
usr=$dest/usr
app=com.morvantis.Tavrik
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

lacks() { ! grep -q "$1" "$2"; }

if ! DESTDIR=$dest cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    echo "FAILED: cmake --install"
    exit 1
fi

# ---------------------------------------------------------------- layout
for f in bin/tavrik-batch share/tavrik/webfilters.txt share/tavrik/CHARS.txt \
    share/tavrik/help/en/template.html share/tavrik/navpics/next.png \
    share/applications/$app.desktop share/metainfo/$app.metainfo.xml \
    share/icons/hicolor/16x16/apps/$app.png share/icons/hicolor/256x256/apps/$app.png \
    share/icons/hicolor/scalable/apps/$app.svg share/man/man1/tavrik-batch.1 \
    share/bash-completion/completions/tavrik-batch; do
    check "installed $f" test -s "$usr/$f"
done
if [ -x "$build/out/tavrik" ]; then
    check "installed bin/tavrik" test -x "$usr/bin/tavrik"
    check "installed tavrik.1" test -s "$usr/share/man/man1/tavrik.1"
fi
if [ -x "$build/out/slideshow.exe" ]; then
    check "viewer in lib/tavrik" test -x "$usr/lib/tavrik/tavrik-slideshow"
fi
check "only the programs in bin" test -z "$(ls "$usr/bin" | grep -vx -e tavrik -e tavrik-batch)"
check "no generator scripts in the data" test -z "$(find "$usr/share/tavrik" -name '*.py')"

# ---------------------------------------------------------------- the installed tavrik-batch
batch=$usr/bin/tavrik-batch
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_DATA_HOME=$work/home/data \
    XDG_CACHE_HOME=$work/home/cache
mkdir -p "$HOME" "$work/site"
find "$dest" | sort >"$work/before.txt"

check "--version" test "$("$batch" --version)" = "tavrik-batch $version"

# CHARS.txt in share/tavrik turns "&" into "&amp;": the program found its data files.
printf 'Fish & Chips\r\n' >"$work/site/menu.txt"
check "ascii-to-html runs" "$batch" --quiet ascii-to-html -- "$work/site/menu.txt"
check "CHARS.txt found in share/tavrik" grep -q 'Fish &amp; Chips' "$work/site/menu.htm"

# An undoable run and its undo.
page='<p><b>bold</b> text</p>'
printf '%s\r\n' "$page" >"$work/site/page.htm"
cp "$work/site/page.htm" "$work/page.orig"
check "remove-tag with an undo archive" \
    "$batch" --quiet --undo-archive "$work/run.dat" remove-tag TAG=b -- "$work/site/page.htm"
check "remove-tag changed the page" lacks '<b>' "$work/site/page.htm"
check "undo" "$batch" --quiet undo "$work/run.dat"
check "undo restored the page" cmp -s "$work/page.orig" "$work/site/page.htm"

# A web slide show copies the navigation pictures from share/tavrik; a standalone one copies
# the viewer from lib/tavrik under the name a show expects.
printf 'P6\n2 2\n255\n' >"$work/site/dot.ppm"
printf '\377\0\0\0\377\0\0\0\377\377\377\377' >>"$work/site/dot.ppm"
check "web slide show" "$batch" --quiet slideshow KIND=WEBSITE TITLE=Dots \
    TARGET_DIR="$work/web" -- "$work/site/dot.ppm"
check "navigation pictures copied" cmp -s "$usr/share/tavrik/navpics/next.png" "$work/web/navpics/next.png"
if [ -x "$usr/lib/tavrik/tavrik-slideshow" ]; then
    check "standalone slide show" "$batch" --quiet slideshow KIND=STANDALONE \
        TARGET_DIR="$work/show" -- "$work/site/dot.ppm"
    check "viewer copied as slideshow.exe" cmp -s "$usr/lib/tavrik/tavrik-slideshow" "$work/show/slideshow.exe"
fi
if [ -x "$usr/bin/tavrik" ]; then
    check "tavrik --version" test "$("$usr/bin/tavrik" --version)" = "tavrik $version"
fi
find "$dest" | sort >"$work/after.txt"
check "nothing written into the installed folders" cmp -s "$work/before.txt" "$work/after.txt"

# ---------------------------------------------------------------- desktop entry, AppStream
if command -v desktop-file-validate >/dev/null; then
    check "desktop-file-validate" desktop-file-validate "$usr/share/applications/$app.desktop"
fi
if command -v appstreamcli >/dev/null; then
    check "appstreamcli validate" appstreamcli validate --no-net "$usr/share/metainfo/$app.metainfo.xml"
fi

# ---------------------------------------------------------------- manual pages
for page in "$usr"/share/man/man1/*.1; do
    name=$(basename "$page")
    MANWIDTH=80 man --warnings -l "$page" >"$work/$name.txt" 2>"$work/$name.err"
    check "man -l $name renders" test -s "$work/$name.txt"
    check "man -l $name without warnings" test ! -s "$work/$name.err"
    [ -s "$work/$name.err" ] && cat "$work/$name.err"
done
check "tavrik-batch.1 lists the operations" grep -q 'remove-tag' "$work/tavrik-batch.1.txt"

# ---------------------------------------------------------------- bash completion
# Completes LINE as bash would, with the words split at spaces and at "=" as readline does.
cat >"$work/complete.sh" <<'SCRIPT'
source "$1"
cd "$2"
complete_line() {
    COMP_LINE=$1
    COMP_POINT=${#1}
    local split=${1//=/ = }
    read -ra COMP_WORDS <<<"$split"
    [[ $1 == *[[:space:]=] ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _tavrik_batch
    echo "${COMPREPLY[*]}"
}
complete_line "tavrik-batch remove-t"
complete_line "tavrik-batch --vers"
complete_line "tavrik-batch help find-r"
complete_line "tavrik-batch find-replace CASE"
complete_line "tavrik-batch find-replace FIND@=pat"
complete_line "tavrik-batch --quiet --undo-archive run.dat change-file-e"
complete_line "tavrik-batch remove-tag -- TA"
complete_line "tavrik-batch --dry-r"
SCRIPT
touch "$work/site/pattern.txt" "$work/site/TAGS.txt"
bash "$work/complete.sh" "$usr/share/bash-completion/completions/tavrik-batch" "$work/site" \
    >"$work/completions.txt" 2>&1
cat >"$work/expected.txt" <<'EXPECTED'
remove-tag
--version
find-replace
CASESENSITIVE=
pattern.txt
change-file-extensions
TAGS.txt
--dry-run
EXPECTED
check "bash completion" diff "$work/expected.txt" "$work/completions.txt"

echo "install: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
