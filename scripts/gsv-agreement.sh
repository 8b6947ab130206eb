#!/usr/bin/env bash
# gsv-agreement.sh LANGUAGE-ID FILE... - runs gsv-agreement.py with Debian's Python (which has GtkSourceView's
# bindings), under a virtual X server when there is no display. Options go through to the script.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
python=/usr/bin/python3
[ -x "$python" ] || python=python3
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    exec xvfb-run -a "$python" "$here/gsv-agreement.py" "$@"
fi
exec "$python" "$here/gsv-agreement.py" "$@"
