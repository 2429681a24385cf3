#!/usr/bin/env python3
"""Carries the notes of docs/template/scenario.txt over to the current demo story.

The template is the demo scenario (demo/scenario.txt) with note lines that begin
with "#". After the demo changes, this puts every block of notes back before the
line it stood before (matched in order), prints the notes whose line is gone, and
writes the template again. Run it from the repository's root.
"""
import sys

TEMPLATE = "docs/template/scenario.txt"
DEMO = "demo/scenario.txt"


def read_lines(path):
    with open(path, encoding="utf-8") as f:
        return f.read().split("\n")[:-1]


def main():
    template = read_lines(TEMPLATE)
    demo = read_lines(DEMO)
    blocks = []  # (notes, the line they stand before)
    notes = []
    for line in template:
        if line.startswith("#"):
            notes.append(line)
        else:
            if notes:
                blocks.append((notes, line))
            notes = []
    # Each block goes before the first line after the previous block's that
    # reads as its own line did; a block whose line is gone is left out.
    place = {}
    lost = []
    start = 0
    for notes, line in blocks:
        try:
            at = demo.index(line, start)
        except ValueError:
            lost.append((notes, line))
            continue
        place[at] = notes
        start = at + 1
    out = []
    for i, line in enumerate(demo):
        out.extend(place.get(i, []))
        out.append(line)
    for notes, line in lost:
        print("no place for the notes before %r:" % line, *notes, sep="\n  ", file=sys.stderr)
    with open(TEMPLATE, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")
    return 1 if lost else 0


if __name__ == "__main__":
    sys.exit(main())
