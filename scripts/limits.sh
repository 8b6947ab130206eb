#!/usr/bin/env bash
# limits.sh [BUILD_DIR] - runs lexigraf-cli on the large and hostile inputs of docs/limits.md and prints one
# table row per case: exit code, CPU seconds (user + system, steadier than the wall clock on a shared
# machine), peak memory and the first line of standard error.
# Needs a Release build with the benchmarks (make bench builds one); pin it with taskset for steady figures.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cli=$build/cli/lexigraf-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

repeat() { head -c "$2" /dev/zero | tr '\0' "$1"; }

run() {
    local name=$1
    shift
    # A case still running after 120 s is stopped: exit 124.
    /usr/bin/time -f '%U %S %M' -o "$work/time" timeout 120 "$@" >/dev/null 2>"$work/err"
    local code=$?
    # time puts "Command exited with non-zero status" in front of its figures.
    read -r user system kb < <(tail -n 1 "$work/time")
    printf '| %s | %s | %s | %d | %s |\n' "$name" "$code" "$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')" $((kb / 1024)) \
        "$(head -n 1 "$work/err" | cut -c 1-100)"
}

"$build/bench/lexigraf-corpus" "$work/100mb.lsp" 100 >/dev/null
"$build/bench/lexigraf-corpus" "$work/5mb.lsp" 5 >/dev/null
tr '\r\n' '  ' <"$work/5mb.lsp" >"$work/5mb-one-paragraph.lsp"
head -c 36000 "$work/5mb.lsp" >"$work/36kb.lsp"
head -c 48000 "$work/5mb.lsp" >"$work/48kb.lsp"
printf '(define (f x) x)\n' >"$work/one-line.lsp"
{ repeat '(' 20000; repeat ')' 20000; } >"$work/nested.lsp"
printf '[Sections]\r\n(|)=0,0,1,0,-1,255,0,\r\n' >"$work/parens.ini"
{ printf '[Keywords]\r\n'; for i in $(seq 100000); do printf 'kw%d=0,1,1,0,-1,255,\r\n' "$i"; done; } >"$work/100k-keywords.ini"
{ printf '[Sections]\r\n'; for i in $(seq 20000); do printf 's%d|e%d=0,0,1,0,-1,255,0,\r\n' "$i" "$i"; done; } >"$work/20k-pairs.ini"
{ printf '[Sections]\r\n'; for i in $(seq 80000); do printf 's%d|e%d=0,0,1,0,-1,255,0,\r\n' "$i" "$i"; done; } >"$work/80k-pairs.ini"
{ printf '[Keywords]\r\nk'; repeat '=' 1000000; printf '\r\n'; } >"$work/equals.ini"
{ printf '[Sections]\r\n'; repeat k 40000; printf '|=0,0,1,0,-1,255,0,\r\n'; } >"$work/long-key.ini"
# Signature "Extended keywords", then a list whose first string claims 4 GB (type 12, length 0xFFFFFFFF).
printf '\x06\x11Extended keywords\x01\x0c\xff\xff\xff\xff' >"$work/4gb-length.kbn"
printf '[Keywords]\r\n(a+)+$=0,1,1,0,-1,255,\r\n' >"$work/backtracking.ini"
{ repeat a 30000; printf 'b\n'; } >"$work/backtracking.txt"
printf '[Keywords]\r\n(?:\\w{1,5}){9}[^\\w]=0,1,1,0,-1,255,\r\n' >"$work/quantifiers.ini"
repeat a 20000 >"$work/20kb-a.txt"
{ printf '[Keywords]\r\n'; for i in $(seq 100000); do printf 'define=0,1,1,0,-1,255,\r\n'; done; } >"$work/100k-same.ini"
{ printf '[Sections]\r\n'; for i in $(seq 20000); do printf '(|e%d=0,0,1,0,-1,255,0,\r\n' "$i"; done; } >"$work/20k-same-start.ini"
{ repeat '(' 160000; repeat ')' 160000; } >"$work/parens-320kb.lsp"
{ repeat '(' 2500000; repeat ')' 2500000; } >"$work/parens-5mb.lsp"
{
    printf '[Sections]\r\n'
    for pair in '(|)' '[|]' '{|}' '<|>' '((|))' '[[|]]' '(((|)))' '(()|())' '()|)('; do printf '%s=0,0,1,0,-1,255,0,\r\n' "$pair"; done
} >"$work/nine-pairs.ini"

head -c 200000 "$work/5mb-one-paragraph.lsp" >"$work/200kb-one-paragraph.lsp"
printf '[Keywords]\r\n' >"$work/no-keywords.ini"
printf '[Sections]\r\n"|"=0,0,1,0,-1,255,0,\r\n/\\*|\\*/=0,0,1,0,-1,255,0,\r\n\\(|\\)=0,0,1,0,-1,255,0,\r\n' >"$work/expression-pairs.ini"
printf '[Sections]\r\n\\(|\\)=0,0,1,0,-1,255,0,\r\nq\\Kqqqz|x=0,0,1,0,-1,255,0,\r\n' >"$work/keep-start.ini"
printf '[Sections]\r\n\\(|\\)=0,0,1,0,-1,255,0,\r\n(?<=[^\\n]{70})qqqz|x=0,0,1,0,-1,255,0,\r\n' >"$work/long-lookbehind-start.ini"
printf '[Sections]\r\n\\(|\\)=0,0,1,0,-1,255,0,\r\nqqq(*SKIP)z|x=0,0,1,0,-1,255,0,\r\n' >"$work/skip-start.ini"
printf 'x\n' >"$work/x.lsp"
for i in $(seq 40000); do printf 'insert 0 "("\n'; done >"$work/40k-inserts.edits"
"$cli" convert --kind keywords "$work/100k-keywords.ini" "$work/100k-keywords.kbn" >/dev/null 2>&1
cp "$work/100k-keywords.ini" "$work/save-into.ini"
# 100,000 script lines over 100,000 entries: select, set, focus, retype and move entries spread over the list.
for i in $(seq 20000); do
    n=$(((i * 7919) % 100000 + 1))
    printf 'select %d\nset bold on\nfocus %d\ntext "x%d"\nmove up\n' "$n" "$n" "$i"
done >"$work/100k-lines.script"
echo ok >>"$work/100k-lines.script"
truncate -s $(((64 << 20) + 1)) "$work/64mb-and-1.kbn"
mkfifo "$work/fifo.kbn"
{ for i in $(seq 1000000); do printf '[s%d]\r\n' "$i"; done; printf '[Keywords]\r\nkw=0,0,1,0,-1,255,\r\n'; } >"$work/1m-sections.ini"
{ printf '[Sections]\r\n'; for i in $(seq 20000); do printf '(%d|)%d=0,0,1,0,-1,255,0,0,1\r\n' "$i" "$i"; done; } >"$work/20k-nesting.ini"
{ printf '[Keywords]\r\n'; for i in $(seq 100000); do printf 'define=0,1,1,0,-1,255,%d,0\r\n' $((i % 1000)); done; } >"$work/100k-define-scopes.ini"
printf '[Sections]\r\n/*|*/=0,0,1,0,-1,255,0,\r\n' >"$work/comment.ini"
for i in $(seq 70000); do printf '/* a */ x '; done >"$work/700kb-comments.lsp"
for i in $(seq 100000); do printf 'Test1 a Test2 '; done >"$work/1400kb-test.lsp"
printf 'insert 100 "y"\ninsert 350000 "y"\ninsert 600000 "y"\n' >"$work/three.edits"
# Typical code as one line: the corpus with its line ends and comment keys turned into blanks.
tr '\r\n;' '   ' <"$work/5mb.lsp" >"$work/5mb-code-line.lsp"

echo '| case | exit | CPU s | peak MB | message |'
echo '|---|---|---|---|---|'
run "100 MB text, full scan + 100 edits" "$cli" bench --edits 100 "$work/100mb.lsp"
run "5 MB single paragraph, full scan + 100 edits" "$cli" bench --edits 100 "$work/5mb-one-paragraph.lsp"
run "20,000 nested start keys" "$cli" highlight --lists "$work/parens.ini" "$work/nested.lsp"
run "100,000 keywords: load, 1-line text" "$cli" highlight --lists "$work/100k-keywords.ini" "$work/one-line.lsp"
run "100,000 keywords: load and dump as JSON" "$cli" dump "$work/100k-keywords.ini"
run "100,000 keywords: 36 KB text" "$cli" highlight --lists "$work/100k-keywords.ini" "$work/36kb.lsp"
run "20,000 start-stop keys: load, 1-line text" "$cli" highlight --lists "$work/20k-pairs.ini" "$work/one-line.lsp"
run "20,000 start-stop keys: 48 KB text" "$cli" highlight --lists "$work/20k-pairs.ini" "$work/48kb.lsp"
run "20,000 start-stop keys with one start: 48 KB text" "$cli" highlight --lists "$work/20k-same-start.ini" "$work/48kb.lsp"
run "100,000 identical keywords: 36 KB text" "$cli" highlight --lists "$work/100k-same.ini" "$work/36kb.lsp"
run "one line of 160,000 ( then )" "$cli" highlight "$work/parens-320kb.lsp"
run "one line of 2,500,000 ( then )" "$cli" highlight "$work/parens-5mb.lsp"
run "nine start-stop pairs on that 5 MB line" "$cli" highlight --lists "$work/nine-pairs.ini" "$work/parens-5mb.lsp"
run "expression start-stop keys on a 200 KB single paragraph" "$cli" highlight --lists "$work/no-keywords.ini" \
    --regex-lists "$work/expression-pairs.ini" --regex-startstop "$work/200kb-one-paragraph.lsp"
run "expression start-stop keys on a 5 MB single paragraph" "$cli" highlight --lists "$work/no-keywords.ini" \
    --regex-lists "$work/expression-pairs.ini" --regex-startstop "$work/5mb-one-paragraph.lsp"
for lists in keep-start long-lookbehind-start skip-start; do
    run "expression start keys $lists.ini on the 5 MB single paragraph" "$cli" highlight --lists "$work/no-keywords.ini" \
        --regex-lists "$work/$lists.ini" --regex-startstop "$work/5mb-one-paragraph.lsp"
done
run "40,000 one-byte inserts into one line" "$cli" highlight --edits "$work/40k-inserts.edits" "$work/x.lsp"
run "80,000 start-stop keys: load, 1-line text" "$cli" highlight --lists "$work/80k-pairs.ini" "$work/one-line.lsp"
run "80,000 start-stop keys: load and dump as JSON" "$cli" dump "$work/80k-pairs.ini"
run "4 GB length field in a .kbn" "$cli" dump "$work/4gb-length.kbn"
run "catastrophic backtracking" "$cli" highlight --regex-lists "$work/backtracking.ini" "$work/backtracking.txt"
run "nested quantifiers on 20 KB of a" "$cli" highlight --regex-lists "$work/quantifiers.ini" "$work/20kb-a.txt"
run "INI line of k and 1,000,000 =" "$cli" dump "$work/equals.ini"
run "40,000-byte start key" "$cli" dump "$work/long-key.ini"
run "/dev/zero as a list file" "$cli" dump /dev/zero
run "/dev/zero as --lists" "$cli" highlight --lists /dev/zero "$work/36kb.lsp"
run "INI save of 100,000 keywords into an INI file that holds them" "$cli" convert --kind keywords \
    "$work/100k-keywords.kbn" "$work/save-into.ini"
run "edit: 100,000 script lines over 100,000 entries" "$cli" edit "$work/100k-keywords.kbn" "$work/100k-lines.script"
run ".kbn of 64 MB and 1 byte" "$cli" dump "$work/64mb-and-1.kbn"
run ".kbn that is a FIFO" "$cli" dump "$work/fifo.kbn"
run "100,000 keywords: dump as JSON within 180 MB of address space" \
    bash -c 'ulimit -v 184320; exec "$0" dump "$1"' "$cli" "$work/100k-keywords.ini"
run "1,000,000 INI sections: dump" "$cli" dump "$work/1m-sections.ini"
run "1,000,000 INI sections: lint" "$cli" lint "$work/1m-sections.ini"
run "lint: 20,000 start-stop keys nesting in each other" "$cli" lint "$work/20k-nesting.ini"
run "lint: 80,000 start-stop pairs" "$cli" lint "$work/80k-pairs.ini"
run "lint: 100,000 define keywords in 1,000 scopes" "$cli" lint "$work/100k-define-scopes.ini"
run "3 edits in a 700 KB line of /* a */ x" "$cli" highlight --lists "$work/comment.ini" --edits "$work/three.edits" \
    "$work/700kb-comments.lsp"
run "3 edits in a 1.4 MB line of Test1 a Test2" "$cli" highlight --edits "$work/three.edits" "$work/1400kb-test.lsp"
run "--numbers on a 1.4 MB line of Test1 a Test2" "$cli" highlight --numbers "$work/1400kb-test.lsp"
run "5 MB of code as one line, full scan + 100 edits" "$cli" bench --edits 100 "$work/5mb-code-line.lsp"
