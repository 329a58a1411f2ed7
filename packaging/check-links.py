#!/usr/bin/env python3
"""Checks that every link of installed documents resolves where they lie.

Usage: check-links.py FILE.md|FILE.txt...

Markdown: each link or picture [text](target) that is not a URL must name a
file that exists beside the document (relative to its folder), and an anchor
(#heading) must be a heading of the document it points into, as Markdown
viewers make anchors of headings.

Plain text (the Windows README.txt): every program, page or text file it
names (`spanrel.html`, `LICENSE.txt`), every `examples\\name` and every line
file its commands read must be in the folder, the commands' folder followed
through their `cd` lines within a section; a file an earlier command writes
(the last name of spanrel, `> FILE`, `-o FILE`) counts as there.

Prints every reference that does not resolve and fails when there is one.
"""
import os
import re
import shlex
import sys

FOLDER_FILE = re.compile(r"(?<![\\\w.-])([\w-]+\.(?:exe|html|txt))\b")
EXAMPLE_FILE = re.compile(r"\bexamples\\[\w.-]+\.dat\b")

LINK = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")
FENCE = re.compile(r"^\s*(```|~~~)")
HEADING = re.compile(r"^#{1,6}\s+(.*?)\s*#*\s*$")


def prose_lines(path):
    """The lines of a document outside fenced code blocks."""
    inside = False
    with open(path, encoding="utf-8") as document:
        for line in document:
            if FENCE.match(line):
                inside = not inside
                continue
            if not inside:
                yield line


def anchor(heading):
    """The anchor a heading gets: lower case, punctuation dropped, spaces as hyphens."""
    text = re.sub(r"`|\*|_(?=\W)|(?<=\W)_", "", heading).strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(path):
    found = set()
    for line in prose_lines(path):
        match = HEADING.match(line)
        if match:
            found.add(anchor(match.group(1)))
    return found


def broken_links(path):
    broken = []
    folder = os.path.dirname(path)
    for line in prose_lines(path):
        # Inline code is not a link.
        for target in LINK.findall(re.sub(r"`[^`]*`", "", line)):
            if re.match(r"^[a-z][a-z0-9+.-]*:", target):
                continue
            name, _, fragment = target.partition("#")
            linked = os.path.normpath(os.path.join(folder, name)) if name else path
            if not os.path.exists(linked):
                broken.append(f"{path}: {target}: no file {linked}")
            elif fragment and linked.endswith(".md") and fragment not in anchors(linked):
                broken.append(f"{path}: {target}: no heading #{fragment} in {linked}")
    return broken


def broken_text_references(path):
    """The references of a plain-text document of a folder that do not resolve."""
    broken = []
    top = os.path.dirname(path)
    with open(path, encoding="utf-8") as document:
        text = document.read()

    def missing(name, folder=top):
        linked = os.path.normpath(os.path.join(folder, name.replace("\\", "/")))
        return None if os.path.exists(linked) else linked

    for name in FOLDER_FILE.findall(text) + EXAMPLE_FILE.findall(text):
        linked = missing(name)
        if linked:
            broken.append(f"{path}: {name}: no file {linked}")

    # The commands, indented two spaces: what spanrel and spanrel-curves read.
    folder = top
    made = set()
    for line in text.splitlines():
        if re.fullmatch(r"-+|=+", line):
            # A new section starts from the top folder again.
            folder = top
            continue
        if not line.startswith("  ") or line.startswith("   "):
            continue
        first = line.split()
        if not first or os.path.basename(first[0].replace("\\", "/")) not in ("cd", "spanrel", "spanrel-curves"):
            continue
        try:
            words = shlex.split(line.replace("\\", "/"))
        except ValueError:
            # An apostrophe in the text, not a quote of the command.
            words = line.replace("\\", "/").split()
        if words[0] == "cd" and len(words) == 2:
            folder = os.path.normpath(os.path.join(folder, words[1]))
            continue
        program = os.path.basename(words[0])
        if program not in ("spanrel", "spanrel-curves"):
            continue
        arguments = words[1:]
        if ">" in arguments:
            at = arguments.index(">")
            made.add(os.path.normpath(os.path.join(folder, arguments[at + 1])))
            arguments = arguments[:at]
        read = []
        if program == "spanrel":
            files = [word for word in arguments if word.endswith(".dat")]
            if files and "[" not in line:
                made.add(os.path.normpath(os.path.join(folder, files[-1])))
                read = files[:-1]
        else:
            # spanrel-curves: -o writes its file; the other valued options
            # name no file it reads, except --part, the surface.
            valued = ("--title", "--name", "--author", "--ldraw-org", "--license", "--library",
                      "--corner", "--align-to")
            for index, word in enumerate(arguments):
                before = arguments[index - 1] if index > 0 else ""
                if before in ("-o", "--output"):
                    made.add(os.path.normpath(os.path.join(folder, word)))
                elif word.endswith(".dat") and before not in valued:
                    read.append(word)
        for name in read:
            linked = os.path.normpath(os.path.join(folder, name))
            if linked not in made and not os.path.exists(linked):
                broken.append(f"{path}: command '{line.strip()}' reads {name}: no file {linked}")
    return broken


def main(paths):
    if not paths:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 1
    broken = [
        text
        for path in paths
        for text in (broken_text_references(path) if path.endswith(".txt") else broken_links(path))
    ]
    for text in broken:
        print(text)
    if broken:
        return 1
    print(f"links: every link resolves ({len(paths)} checked: {' '.join(paths)})")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
