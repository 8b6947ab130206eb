#!/usr/bin/env python3
"""gsv-agreement.py - how closely Lexigraf's import of a GtkSourceView language colours text as GtkSourceView does.

Usage: gsv-agreement.py [--cli PATH] [--scheme SCHEME.xml] [--show N] [--min PERCENT] LANGUAGE-ID FILE...

GtkSourceView colours each FILE with the language and the scheme (by default the test scheme, which gives every
def: style a colour of its own); `lexigraf-cli import --scheme` turns the same language into lists and
`lexigraf-cli highlight --format runs` colours the same text with them. Both colourings are mapped back to the
scheme's style names, and the share of characters whose style agrees is printed, with the first disagreements
and the most frequent pairs of differing styles.

A character agrees when both sides give it the same style of the scheme. A colour that no style of the scheme
has (no tag, a tag without a foreground, Lexigraf's text without attributes, or a style the scheme leaves
uncoloured) counts as "default" on either side, so unstyled and default text agree with each other. Line
breaks are not counted. Exit 0; 1 with --min when the share is below it; 2 for usage; 77 when GtkSourceView's
Python bindings are missing.
"""
import argparse
import collections
import json
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_SCHEME = os.path.join(ROOT, "tests", "data", "interchange", "distinct-scheme.xml")
DEFAULT_CLI = os.path.join(ROOT, "build", "cli", "lexigraf-cli")
DEFAULT = "default"

try:
    import gi

    gi.require_version("GtkSource", "4")
    from gi.repository import GtkSource  # noqa: E402
except (ImportError, ValueError) as error:
    print(f"gsv-agreement: GtkSourceView's Python bindings are missing ({error}); "
          "scripts/install-deps.sh installs python3-gi and gir1.2-gtksource-4", file=sys.stderr)
    sys.exit(77)


def scheme_styles(scheme_file):
    """Colour (r, g, b) -> style name, and the scheme's id."""
    root = ElementTree.parse(scheme_file).getroot()
    colours = {}
    for style in root.iter("style"):
        foreground = style.get("foreground", "")
        if foreground.startswith("#") and len(foreground) == 7:
            rgb = tuple(int(foreground[i:i + 2], 16) for i in (1, 3, 5))
            colours.setdefault(rgb, style.get("name"))
    return colours, root.get("id")


def language_file(languages, language_id):
    """The .lang file GtkSourceView reads the language from: the first of its search path with that id."""
    for folder in languages.get_search_path():
        named = os.path.join(folder, language_id + ".lang")
        if os.path.isfile(named):
            return named
    for folder in languages.get_search_path():
        for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
            if name.endswith(".lang"):
                path = os.path.join(folder, name)
                if ElementTree.parse(path).getroot().get("id") == language_id:
                    return path
    raise SystemExit(f"gsv-agreement: no .lang file for '{language_id}'")


def read_text(path):
    """The file's characters with every line end as \\n, as both sides split lines."""
    with open(path, "rb") as handle:
        text = handle.read().decode("utf-8", errors="replace")
    return text.replace("\r\n", "\n").replace("\r", "\n").replace("\0", "?")


def gtk_styles(language, scheme, text, colours):
    """Per line, the style name of each character as GtkSourceView shows it."""
    buffer = GtkSource.Buffer()
    buffer.set_language(language)
    buffer.set_style_scheme(scheme)
    buffer.set_highlight_syntax(True)
    buffer.set_text(text, -1)
    buffer.ensure_highlight(buffer.get_start_iter(), buffer.get_end_iter())
    styles = [DEFAULT] * len(text)
    it = buffer.get_start_iter()
    while not it.is_end():
        start = it.get_offset()
        shown = None
        for tag in sorted(it.get_tags(), key=lambda t: t.get_priority()):
            if tag.get_property("foreground-set"):
                rgba = tag.get_property("foreground-rgba")
                shown = (round(rgba.red * 255), round(rgba.green * 255), round(rgba.blue * 255))
        if not it.forward_to_tag_toggle(None):
            it = buffer.get_end_iter()
        style = colours.get(shown, DEFAULT) if shown else DEFAULT
        for i in range(start, it.get_offset()):
            styles[i] = style
    lines = []
    at = 0
    for line in text.split("\n"):
        lines.append(styles[at:at + len(line)])
        at += len(line) + 1
    return lines


def lexigraf_styles(cli, lists, text_file, colours):
    """Per paragraph, its text and the style name of each character as Lexigraf shows it."""
    result = subprocess.run([cli, "highlight", "--lists", lists, "--format", "runs", text_file],
                            check=True, capture_output=True)
    paragraphs = []
    for line in result.stdout.decode("utf-8").splitlines():
        par = json.loads(line)
        length = len(par["text"])
        styles = [DEFAULT] * length
        runs = [par["start"]] + par["runs"]
        for index, run in enumerate(runs):
            begin = run["Offset"]
            end = runs[index + 1]["Offset"] if index + 1 < len(runs) else length
            styles[begin:end] = [run_style(run, colours)] * (end - begin)
        paragraphs.append((par["text"], styles[:length]))
    return paragraphs


def run_style(run, colours):
    # Colours hold red in the lowest byte; beyond 24 bits, or without attributes, there is none.
    value = run["Foreground"]
    if not run["Style"] & 0x80 or value < 0 or value >= 1 << 24:
        return DEFAULT
    return colours.get((value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF), DEFAULT)


class Tally:
    def __init__(self):
        self.chars = 0
        self.agree = 0
        self.styled = 0
        self.styled_agree = 0
        self.pairs = collections.Counter()
        self.stretches = []

    def compare(self, name, text_lines, gtk_lines, lexigraf_pars):
        for number, (text, gtk) in enumerate(zip(text_lines, gtk_lines), start=1):
            lexi = lexigraf_pars[number - 1][1] if number - 1 < len(lexigraf_pars) else []
            lexi = lexi + [DEFAULT] * (len(gtk) - len(lexi))
            stretch = None
            for column, (g, l) in enumerate(zip(gtk, lexi)):
                self.chars += 1
                same = g == l
                self.agree += same
                if g != DEFAULT or l != DEFAULT:
                    self.styled += 1
                    self.styled_agree += same
                if same:
                    stretch = None
                    continue
                self.pairs[(g, l)] += 1
                if stretch and stretch["pair"] == (g, l):
                    stretch["text"] += text[column]
                else:
                    stretch = {"where": f"{name}:{number}:{column + 1}", "pair": (g, l), "text": text[column]}
                    self.stretches.append(stretch)

    @staticmethod
    def share(part, whole):
        return 100.0 * part / whole if whole else 100.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("language")
    parser.add_argument("files", nargs="+")
    parser.add_argument("--cli", default=os.environ.get("LEXIGRAF_CLI", DEFAULT_CLI))
    parser.add_argument("--scheme", default=DEFAULT_SCHEME)
    parser.add_argument("--show", type=int, default=10, help="disagreements listed (default 10)")
    parser.add_argument("--min", type=float, help="exit 1 when fewer percent of the characters agree")
    args = parser.parse_args()

    GtkSource.init()
    languages = GtkSource.LanguageManager.get_default()
    language = languages.get_language(args.language)
    if language is None:
        parser.error(f"GtkSourceView has no language '{args.language}'")
    colours, scheme_id = scheme_styles(args.scheme)

    tally = Tally()
    with tempfile.TemporaryDirectory() as work:
        # The scheme alone in a folder: GtkSourceView reads every file of its search path.
        schemes = GtkSource.StyleSchemeManager()
        os.mkdir(os.path.join(work, "styles"))
        shutil.copy(args.scheme, os.path.join(work, "styles", "scheme.xml"))
        schemes.set_search_path([os.path.join(work, "styles")])
        scheme = schemes.get_scheme(scheme_id)
        if scheme is None:
            parser.error(f"{args.scheme} is not a style scheme GtkSourceView reads")
        lists = os.path.join(work, "lists.ini")
        subprocess.run([args.cli, "import", "--scheme", args.scheme, language_file(languages, args.language), lists],
                       check=True, stdout=subprocess.DEVNULL)
        for path in args.files:
            text = read_text(path)
            same_text = os.path.join(work, "text")
            with open(same_text, "w", encoding="utf-8", newline="\n") as handle:
                handle.write(text)
            tally.compare(path, text.split("\n"), gtk_styles(language, scheme, text, colours),
                          lexigraf_styles(args.cli, lists, same_text, colours))

    share = Tally.share(tally.agree, tally.chars)
    print(f"{args.language}: {share:.1f}% of {tally.chars} characters agree "
          f"({Tally.share(tally.styled_agree, tally.styled):.1f}% of the {tally.styled} that either side styles); "
          f"{len(args.files)} files")
    if tally.pairs:
        print("differing styles (GtkSourceView -> Lexigraf: characters):")
        for (gtk, lexi), count in tally.pairs.most_common(8):
            print(f"  {gtk} -> {lexi}: {count}")
    for stretch in tally.stretches[:args.show]:
        gtk, lexi = stretch["pair"]
        print(f"  {stretch['where']}: {json.dumps(stretch['text'][:40])}: GtkSourceView {gtk}, Lexigraf {lexi}")
    return 1 if args.min is not None and share < args.min else 0


if __name__ == "__main__":
    sys.exit(main())
