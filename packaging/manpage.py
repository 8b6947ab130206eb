#!/usr/bin/env python3
"""manpage.py - writes a program's man page from its own --help and --version, and from a Markdown document.

    manpage.py --program PATH --summary TEXT [--doc FILE.md] [--see-also NAME(1)]... --out FILE.1

The synopsis, description and options come from `PATH --help`, the version from `PATH --version`, so the
page says what the installed program says. A document adds its text: the part before the first "## "
heading goes to DESCRIPTION, each "## " heading becomes a subsection of COMMANDS.
"""
import argparse
import os
import re
import subprocess
import sys


def run(program, option):
    result = subprocess.run([program, option], capture_output=True, text=True, check=False)
    if result.returncode != 0:
        sys.exit(f"manpage.py: {program} {option} failed with exit code {result.returncode}: {result.stderr}")
    return result.stdout


def escape(text):
    """Plain text to roff: backslashes, dashes and every non-ASCII character as escapes."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "".join(ch if ord(ch) < 128 else f"\\[u{ord(ch):04X}]" for ch in text)


def line(text):
    """One roff text line: a leading dot or apostrophe would read as a request."""
    return "\\&" + text if text[:1] in (".", "'") else text


def inline(text):
    """Markdown inline code and emphasis to bold and italic."""
    parts = re.split(r"(`[^`]*`)", text)
    out = []
    for part in parts:
        if part.startswith("`") and part.endswith("`") and len(part) >= 2:
            out.append("\\fB" + escape(part[1:-1]) + "\\fR")
        else:
            part = escape(part)
            part = re.sub(r"\*\*(.+?)\*\*", r"\\fB\1\\fR", part)
            out.append(part)
    return "".join(out)


def table_cells(row):
    cells = re.split(r"(?<!\\)\|", row.strip().strip("|"))
    return [cell.strip().replace("\\|", "|") for cell in cells]


def markdown(lines, heading_request):
    """Markdown body to roff: paragraphs, lists, code blocks, tables and "##"/"###" headings."""
    out = []
    i = 0
    paragraph = []

    def flush():
        if paragraph:
            # Joined first: an inline code span may run over a line break.
            out.extend([".PP", line(inline(" ".join(paragraph)))])
            paragraph.clear()

    while i < len(lines):
        text = lines[i].rstrip()
        stripped = text.strip()
        if stripped.startswith("```"):
            flush()
            out += [".PP", ".RS 4", ".nf"]
            i += 1
            while i < len(lines) and not lines[i].strip().startswith("```"):
                out.append(line(escape(lines[i].rstrip())))
                i += 1
            out += [".fi", ".RE"]
        elif stripped.startswith("|"):
            flush()
            out.append(".PP")
            header = table_cells(stripped)
            i += 2  # the header and its rule
            while i < len(lines) and lines[i].strip().startswith("|"):
                cells = table_cells(lines[i])
                out += [".TP", line(inline(cells[0]))]
                if len(cells) > 1:
                    out.append(line(inline(cells[1])))
                for name, cell in zip(header[2:], cells[2:]):
                    out += [".br", line(inline(f"{name}: {cell}"))]
                i += 1
            continue
        elif stripped.startswith("#"):
            flush()
            level = len(stripped) - len(stripped.lstrip("#"))
            title = stripped[level:].strip()
            out.append(heading_request(level, title))
        elif re.match(r"\s*- ", text):
            flush()
            indent = len(text) - len(text.lstrip())
            item = [stripped[2:]]
            while i + 1 < len(lines) and lines[i + 1].strip() and re.match(r"\s{%d,}\S" % (indent + 2), lines[i + 1]) \
                    and not re.match(r"\s*- ", lines[i + 1]):
                i += 1
                item.append(lines[i].strip())
            out.append(".RS 2" if indent else "")
            out += [".IP \\(bu 2", line(inline(" ".join(item)))]
            out.append(".RE" if indent else "")
        elif not stripped:
            flush()
        else:
            paragraph.append(stripped)
        i += 1
    flush()
    return [request for request in out if request != ""]


def help_sections(help_text, program):
    """--help to SYNOPSIS, DESCRIPTION and OPTIONS: usage lines, text paragraphs and "  --option  text" lines."""
    synopsis, description, options = [], [], []
    paragraph = []
    for text in help_text.splitlines() + [""]:
        usage = re.match(r"(?i)\s*(?:usage:\s*)?(" + re.escape(program) + r"\b.*)", text)
        option = re.match(r"\s+(-\S+(?: [A-Z][A-Z.|a-z]*)?)\s{2,}(.*)", text)
        if usage and (text.lower().startswith("usage:") or synopsis and text.startswith(" ")):
            synopsis.append(usage.group(1))
        elif option:
            options.append((option.group(1), option.group(2)))
        elif text.strip():
            paragraph.append(text.strip())
        elif paragraph:
            description.append(" ".join(paragraph))
            paragraph = []
    return synopsis, description, options


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--summary", required=True)
    parser.add_argument("--doc")
    parser.add_argument("--see-also", action="append", default=[])
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    name = os.path.basename(args.program)
    version = run(args.program, "--version").split()[-1]
    synopsis, description, options = help_sections(run(args.program, "--help"), name)
    intro, commands = [], []
    if args.doc:
        with open(args.doc, encoding="utf-8") as doc:
            lines = doc.read().splitlines()
        first = next((n for n, text in enumerate(lines) if text.startswith("## ")), len(lines))
        intro = [text for text in lines[:first] if not text.startswith("# ")]
        commands = lines[first:]

    def heading(level, title):
        if level <= 2:
            return f'.SS "{escape(title)}"'
        return f".PP\n\\fB{escape(title)}\\fR"

    page = [
        f'.TH {escape(name.upper())} 1 "" "Lexigraf {escape(version)}" "User Commands"',
        ".SH NAME",
        f"{escape(name)} \\- {escape(args.summary)}",
        ".nh",
        ".SH SYNOPSIS",
        ".nf",
    ]
    page += [line(inline_program(usage, name)) for usage in synopsis]
    page += [".fi", ".SH DESCRIPTION"]
    page += [line(inline(text)) if n == 0 else ".PP\n" + line(inline(text)) for n, text in enumerate(description)]
    page += markdown(intro, heading)
    if options:
        page.append(".SH OPTIONS")
        for option, text in options:
            page += [".TP", "\\fB" + escape(option) + "\\fR", line(inline(text))]
    if commands:
        page.append(".SH COMMANDS")
        page += markdown(commands, heading)
    if args.see_also:
        page += [".SH SEE ALSO", ",\n".join(f"\\fB{escape(ref.split('(')[0])}\\fR({ref.split('(')[1]}"
                                           for ref in args.see_also)]
    # A terminal without the glyph (an ASCII locale) shows the character's code point in its place.
    used = sorted(set(re.findall(r"\\\[u([0-9A-F]{4,})\]", "\n".join(page))))
    page[1:1] = [f"'if !c\\[u{code}] .char \\[u{code}] <U+{code}>" for code in used]
    with open(args.out, "w", encoding="ascii") as out:
        out.write("\n".join(page) + "\n")


def inline_program(usage, name):
    """A synopsis line with the program's name in bold."""
    return "\\fB" + escape(name) + "\\fR" + escape(usage[len(name):])


if __name__ == "__main__":
    main()
