#!/usr/bin/env python3
"""Names the message behind each complaint of the gettext tools.

msgcmp and msgfmt point at a line of a file, often a template or a merged
copy in a temporary folder that is gone by the time anyone reads the log.
Each complaint of the form FILE:LINE: TEXT is printed as

    CATALOG: TEXT: "the message id"

with CATALOG the catalog to mend, as given on the command line. Hints that
only follow a complaint ("...but this definition is similar") and lines that
name no readable file pass through as they are.

usage: catalogFaults.py CATALOG < diagnostics
"""
import re
import sys

COMPLAINT = re.compile(r"^(?P<path>[^:\s][^:]*):(?P<line>\d+): (?P<text>.*)$")
# msgcmp's wording (its start), said as what the catalog lacks.
PLAIN = [
    ("this message is used but not defined", "missing"),
    ("this message is untranslated", "untranslated"),
    ("this message needs to be reviewed by the translator", "fuzzy, not translated"),
    ("warning: this message is not used", "warning: not in the sources"),
]


def plain(text):
    for start, said in PLAIN:
        if text.startswith(start):
            return said
    return text


def unquote(parts):
    return "".join(parts)


def entries(path):
    """(first line, last line, id) of each message of a .po or .pot file."""
    found = []
    try:
        lines = open(path, encoding="utf-8").read().split("\n")
    except OSError:
        return found
    start = None
    msgid, plural, field = [], [], None
    for number, line in enumerate(lines + [""], start=1):
        if not line.strip():
            if start is not None and msgid:
                text = unquote(msgid) + (" / " + unquote(plural) if plural else "")
                found.append((start, number - 1, text))
            start, msgid, plural, field = None, [], [], None
            continue
        if start is None:
            start = number
        quoted = re.match(r'^(msgid_plural|msgid|msgstr(?:\[\d+\])?|msgctxt)?\s*"(.*)"\s*$', line)
        if not quoted:
            continue
        if quoted.group(1):
            field = quoted.group(1)
        if field == "msgid":
            msgid.append(quoted.group(2))
        elif field == "msgid_plural":
            plural.append(quoted.group(2))
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    catalog = sys.argv[1]
    cache = {}
    for raw in sys.stdin:
        line = raw.rstrip("\n")
        m = COMPLAINT.match(line)
        if not m:
            if "similar" not in line:
                print(line)
            continue
        path, number, text = m.group("path"), int(m.group("line")), m.group("text")
        if "similar" in text:
            continue
        if path not in cache:
            cache[path] = entries(path)
        named = [e for e in cache[path] if e[0] <= number <= e[1]]
        if not named:
            print(line)
            continue
        print('%s: %s: "%s"' % (catalog, plain(text), named[0][2]))


if __name__ == "__main__":
    main()
