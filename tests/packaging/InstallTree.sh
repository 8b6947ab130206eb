#!/usr/bin/env bash
# InstallTree.sh BUILD SOURCE VERSION WORK - installs BUILD under /usr into the DESTDIR WORK/root and checks the
# tree: the programs run from there, the desktop entry, file type, icons, man pages and completion are sound,
# and the uninstall removes every file again.
set -euo pipefail
export LC_ALL=C
build=$1 source=$2 version=$3 work=$4
root=$work/root
usr=$root/usr
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

rm -rf "$work"
mkdir -p "$work"
DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log"
# The manifest names the files without DESTDIR; make install keeps the list of the real paths, as here.
sed "s|^|$root|" "$build/install_manifest.txt" >"$work/manifest.txt"

for file in bin/lexigraf bin/lexigraf-cli \
    share/man/man1/lexigraf.1 share/man/man1/lexigraf-cli.1 \
    share/applications/lexigraf.desktop share/mime/packages/lexigraf.xml \
    share/icons/hicolor/scalable/apps/lexigraf.svg \
    share/icons/hicolor/48x48/apps/lexigraf.png share/icons/hicolor/256x256/apps/lexigraf.png \
    share/bash-completion/completions/lexigraf-cli share/doc/lexigraf/keywords-editor.html; do
    [ -s "$usr/$file" ] || fail "$file is not installed"
done
[ -x "$usr/bin/lexigraf" ] && [ -x "$usr/bin/lexigraf-cli" ] || fail "the programs are not executable"

# One version, the project's, from both programs.
[ "$("$usr/bin/lexigraf" --version)" = "lexigraf $version" ] || fail "lexigraf --version: $("$usr/bin/lexigraf" --version)"
[ "$("$usr/bin/lexigraf-cli" --version)" = "lexigraf-cli $version" ] \
    || fail "lexigraf-cli --version: $("$usr/bin/lexigraf-cli" --version)"

# A PNG's width and height are the big-endian words at bytes 16 and 20.
for size in 48 256; do
    png=$usr/share/icons/hicolor/${size}x${size}/apps/lexigraf.png
    read -r width height < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4, $7*256+$8}')
    [ "$width $height" = "$size $size" ] || fail "the ${size}x$size icon is ${width}x$height"
done

out=$(desktop-file-validate "$usr/share/applications/lexigraf.desktop" 2>&1) || fail "desktop-file-validate failed"
[ -z "$out" ] || fail "desktop-file-validate: $out"
grep -qx 'Exec=lexigraf %f' "$usr/share/applications/lexigraf.desktop" || fail "the desktop entry does not open files"

# The file type reads in the database, for ".kbn" files.
cp -r "$usr/share/mime" "$work/mime"
update-mime-database "$work/mime" >/dev/null 2>&1 || fail "update-mime-database rejects the file type"
grep -q '^application/x-lexigraf-kbn:\*\.kbn$' <(cut -d: -f2- "$work/mime/globs2") || fail "no *.kbn glob"

# Both pages render without a warning and carry what --help says: every usage line, every option.
for program in lexigraf lexigraf-cli; do
    page=$usr/share/man/man1/$program.1
    for locale in C.UTF-8 C; do # the ASCII terminal last: its text is the one checked below
        warnings=$(LC_ALL=$locale MANWIDTH=80 man --warnings -l "$page" 2>&1 >"$work/$program.txt") \
            || fail "man -l $program.1 failed in $locale"
        [ -z "$warnings" ] || fail "man -l $program.1 warns in $locale: $warnings"
    done
    rendered=$(tr -s ' \n' ' ' <"$work/$program.txt")
    while IFS= read -r usage; do
        usage=$(sed -E 's/^ *([Uu]sage: *)?//' <<<"$usage" | tr -s ' ')
        [[ $rendered == *"$usage"* ]] || fail "$program.1 lacks the usage line: $usage"
    done < <("$usr/bin/$program" --help | grep -E "^( *|[Uu]sage: *)$program ")
    for option in $("$usr/bin/$program" --help | grep -oE -- '--[a-z-]+' | sort -u); do
        grep -qe "$option" "$work/$program.txt" || fail "$program.1 does not mention $option"
    done
done
for command in dump convert edit highlight bench lint explain; do
    grep -q "^ *$command\$" "$work/lexigraf-cli.txt" || fail "lexigraf-cli.1 has no section on $command"
done

# The completion script loads, and completes what --help lists: every command, each command's options, and
# the files each operand and option takes.
completion=$usr/share/bash-completion/completions/lexigraf-cli
bash -n "$completion" || fail "the completion script does not parse"
mkdir -p "$work/files/sub"
touch "$work/files/"{a.kbn,b.INI,c.txt,d.png,e.ini}
complete_line() { # the words of a command line, the last one being completed; prints the candidates
    (cd "$work/files" && bash -c 'source "$0"; COMP_WORDS=("${@}"); COMP_CWORD=$(($# - 1))
        _lexigraf_cli; printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' "$completion" "$@")
}
check_completion() { # expected candidates, then the words
    local expected=$1 got
    shift
    got=$(complete_line "$@")
    [ "$got" = "$expected " ] || fail "completing '$*' gives '$got', not '$expected'"
}
usage=$("$usr/bin/lexigraf-cli" --help)
commands=$(sed -nE 's/^ *(usage: *)?lexigraf-cli ([a-z]+) .*/\2/p' <<<"$usage" | sort | tr '\n' ' ')
check_completion "--help --version ${commands% }" lexigraf-cli ""
for command in $commands; do
    options=$(grep -E "lexigraf-cli $command " <<<"$usage" | grep -oE -- '--[a-z-]+' | sort -u | tr '\n' ' ')
    check_completion "${options% }" lexigraf-cli "$command" --
done
check_completion "keywords startstop" lexigraf-cli dump --kind ""
check_completion "keywords startstop" lexigraf-cli convert --kind = ""
check_completion "ansi html runs" lexigraf-cli highlight --format ""
check_completion "json text" lexigraf-cli lint --format ""
check_completion "a.kbn b.INI c.txt e.ini sub" lexigraf-cli dump ""
check_completion "a.kbn b.INI c.txt e.ini sub" lexigraf-cli convert --kind keywords a.kbn ""
check_completion "a.kbn b.INI c.txt d.png e.ini sub" lexigraf-cli edit --kind=keywords a.kbn ""
check_completion "b.INI e.ini sub" lexigraf-cli highlight --lists ""
check_completion "a.kbn b.INI c.txt d.png e.ini sub" lexigraf-cli highlight --lists e.ini ""
check_completion "" lexigraf-cli bench --edits ""

# make uninstall takes every installed file away again.
cmake -DMANIFEST="$work/manifest.txt" -P "$source/packaging/Uninstall.cmake" >"$work/uninstall.log"
left=$(find "$root" -type f)
[ -z "$left" ] || fail "left after the uninstall: $left"

[ "$failures" -eq 0 ] || exit 1
echo "installed tree checked"
