#!/usr/bin/env python3
"""Fails on a name in capitals that HACKING.md does not allow.

In this code a name written in capitals is a name of the program's original
design (docs/names.md), a macro with the prefix C3_, or a name of the system
or of a library (scripts/names_external.txt). Every identifier of the C++
sources under src/, tools/, tests/, bench/ and fuzz/ is read, outside
comments and string literals; one of two or more letters, all of them
capitals, must be one of those. The check cannot tell a declaration from a
use, so a library name the code starts to use is added to the list once.

  scripts/check_names.py [FILE ...]   (no files: every tracked source)
"""
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
FOLDERS = ("src", "tools", "tests", "bench", "fuzz")
SUFFIXES = (".cpp", ".h", ".cc", ".hpp")

IDENT = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
CAPITALS = re.compile(r"^[A-Z0-9_]*[A-Z][A-Z0-9_]*[A-Z][A-Z0-9_]*$")


def original_names():
    """The backticked names of docs/names.md that are written in capitals."""
    text = (ROOT / "docs" / "names.md").read_text(encoding="utf-8")
    names = set()
    for quoted in re.findall(r"`([^`]+)`", text):
        for word in IDENT.findall(quoted):
            names.add(word)
    return names


def external_names():
    """Exact names and prefixes (a trailing *) of scripts/names_external.txt."""
    exact, prefixes = set(), []
    for line in (ROOT / "scripts" / "names_external.txt").read_text(encoding="utf-8").splitlines():
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        for word in line.split():
            if word.endswith("*"):
                prefixes.append(word[:-1])
            else:
                exact.add(word)
    return exact, tuple(prefixes)


def code_tokens(text):
    """Yields (line, identifier) for every identifier outside comments and
    string or character literals."""
    i, line, n = 0, 1, len(text)
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            line += text.count("\n", i, j)
            i = j
        elif text.startswith("#include", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif c == '"' or c == "'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            line += text.count("\n", i, j)
            i = j + 1
        elif c.isalpha() or c == "_":
            m = IDENT.match(text, i)
            word = m.group(0)
            end = m.end()
            # A raw string: R"delim( ... )delim", also u8R, LR and the like.
            if word.endswith("R") and end < n and text[end] == '"' and word in ("R", "u8R", "uR", "UR", "LR"):
                open_paren = text.find("(", end)
                delim = text[end + 1 : open_paren]
                close = text.find(")" + delim + '"', open_paren)
                close = n if close < 0 else close + len(delim) + 2
                line += text.count("\n", i, close)
                i = close
                continue
            yield line, word
            i = end
        elif c.isdigit():
            m = re.compile(r"[0-9][0-9A-Za-z_.']*").match(text, i)
            i = m.end()
        else:
            i += 1


def sources(args):
    if args:
        return [Path(a).resolve() for a in args]
    out = subprocess.run(["git", "-C", str(ROOT), "ls-files", "-z", *FOLDERS],
                         check=True, capture_output=True).stdout.decode()
    return [ROOT / p for p in out.split("\0") if p.endswith(SUFFIXES)]


def main():
    allowed = original_names()
    exact, prefixes = external_names()
    status = 0
    for path in sources(sys.argv[1:]):
        seen = set()
        text = path.read_text(encoding="utf-8", errors="replace")
        for line, word in code_tokens(text):
            if not CAPITALS.match(word) or word in allowed or word in exact:
                continue
            if word.startswith("C3_") or word.startswith(prefixes):
                continue
            if word in seen:
                continue
            seen.add(word)
            rel = path.relative_to(ROOT) if path.is_relative_to(ROOT) else path
            print(f"{rel}:{line}: {word} is written in capitals but is not a name of "
                  "docs/names.md, a C3_ macro or a name of scripts/names_external.txt")
            status = 1
    if status:
        print("HACKING.md, Names: a name of our own is snake_case, PascalCase or kPascalCase.")
    return status


if __name__ == "__main__":
    sys.exit(main())
