#!/usr/bin/env bash
# gsv-agreement-corpus.sh [OPTIONS] - the agreement with GtkSourceView for ten languages, each on real files of
# that language that Debian packages put on this machine (the figures of docs/importers.md). A language whose
# files are all missing is said so and skipped. Options go through to gsv-agreement.py.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

declare -A corpus=(
    [c]="/usr/share/doc/zlib1g-dev/examples/example.c /usr/share/doc/zlib1g-dev/examples/gun.c
         /usr/share/doc/zlib1g-dev/examples/gzlog.c /usr/share/doc/zlib1g-dev/examples/zran.c
         /usr/share/doc/nettle-dev/examples/nettle-benchmark.c /usr/share/doc/libjansson4/examples/json_process.c"
    [python3]="/usr/lib/python3.11/fileinput.py /usr/lib/python3.11/json/decoder.py
               /usr/lib/python3.11/json/encoder.py /usr/lib/python3.11/nntplib.py /usr/lib/python3.11/site.py
               /usr/lib/python3.11/stat.py"
    [sh]="/usr/bin/xzdiff /usr/bin/zgrep /usr/bin/savelog /usr/sbin/invoke-rc.d /usr/bin/dpkg-maintscript-helper
          /usr/lib/git-core/git-submodule /usr/bin/tzselect"
    [sql]="/usr/share/postgresql/15/information_schema.sql /usr/share/postgresql/15/system_functions.sql
           /usr/share/postgresql/15/contrib/sepgsql.sql /usr/share/postgresql/15/extension/hstore--1.3--1.4.sql"
    [ini]="/etc/systemd/system.conf /etc/systemd/logind.conf /etc/systemd/journald.conf /etc/systemd/user.conf
           /usr/lib/google-cloud-sdk/platform/google_appengine/google/appengine/tools/java/jetty94/jetty-home/start.ini
           /usr/lib/google-cloud-sdk/platform/gsutil/gslib/vendored/oauth2client/tox.ini
           /usr/lib/google-cloud-sdk/platform/gsutil/third_party/charset_normalizer/setup.cfg"
    [pascal]="/usr/share/doc/fp-units-misc/3.2.2/examples/libxml2/tree2.pas
              /usr/share/doc/fp-units-misc/3.2.2/examples/libxml2/reader2.pas
              /usr/share/doc/fp-units-misc/3.2.2/examples/libxml2/io1.pas
              /usr/share/doc/fp-compiler/3.2.2/linux/epoll-pipe.pas
              /usr/share/doc/fp-units-misc/3.2.2/examples/gdbint/testgdb.pp
              /usr/share/doc/fp-units-misc/3.2.2/examples/users/testpass.pp"
    [css]="/usr/share/doc/python3/_static/basic.css /usr/share/doc/python3/_static/nature.css
           /usr/share/gitweb/static/gitweb.css /usr/share/doc/nodejs/api/assets/style.css
           /usr/share/clang/scan-build-14/share/scan-build/scanview.css"
    [js]="/usr/share/gitweb/static/gitweb.js /usr/share/clang/scan-build-14/share/scan-build/sorttable.js
          /usr/share/doc/nodejs/api/assets/api.js /usr/share/javascript/sphinxdoc/1.0/searchtools.js
          /usr/share/qt6/doc/global/template/scripts/main.js"
    [json]="/usr/share/doc/nodejs/api/synopsis.json
            /usr/share/cmake-3.25/Templates/MSBuild/FlagTables/v142_CL.json
            /usr/share/cmake-3.25/Templates/MSBuild/FlagTables/v141_Link.json
            /usr/share/cmake-3.25/Templates/MSBuild/FlagTables/v10_CSharp.json"
    [xml]="/usr/share/gtksourceview-4/styles/classic.xml /usr/share/gtksourceview-4/styles/oblivion.xml
           /etc/fonts/fonts.conf /usr/share/dbus-1/session.conf /usr/share/dbus-1/system.conf
           /usr/share/gtksourceview-4/language-*/language2.rng"
)

status=0
for language in c python3 sh sql ini pascal css js json xml; do
    files=()
    for file in ${corpus[$language]}; do
        [ -r "$file" ] && files+=("$file")
    done
    if [ ${#files[@]} -eq 0 ]; then
        echo "$language: none of its files is on this machine; skipped"
        continue
    fi
    echo "$language: $(cat "${files[@]}" | wc -c) bytes in ${#files[@]} files"
    "$here/gsv-agreement.sh" "$@" "$language" "${files[@]}" || status=1
done
exit $status
