#!/usr/bin/env bash
# newlisp-corpus.sh OUT [BYTES] - writes BYTES (10,000,000 by default) of real newLISP code: the modules of
# Debian's newlisp package, in name order, over and over, cut at BYTES. Fails when the package is not there.
set -euo pipefail
out=$1
bytes=${2:-10000000}
modules=/usr/share/newlisp/modules
compgen -G "$modules/*.lsp" >/dev/null || { echo "newlisp-corpus.sh: no $modules/*.lsp (apt-get install newlisp)" >&2; exit 1; }
# Kept when it is already there with the same size: the modules do not change between runs.
if [ -f "$out" ] && [ "$(stat -c %s "$out")" -eq "$bytes" ]; then
    exit 0
fi
mkdir -p "$(dirname "$out")"
one=$(cat "$modules"/*.lsp | wc -c)
copies=$((bytes / one + 1))
: >"$out.part"
for ((i = 0; i < copies; ++i)); do cat "$modules"/*.lsp >>"$out.part"; done
truncate -s "$bytes" "$out.part"
mv "$out.part" "$out"
