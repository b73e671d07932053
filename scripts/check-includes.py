#!/usr/bin/env python3
"""Checks the engine's #include "..." lines against the tables of ARCHITECTURE.md.

The document is the rule: every row of a table whose first cell names a folder
of app/desktop/src says, in its "may include" column, which folders (`core`)
and single headers (`commands/books/audit.h`) the sources under it may include. Text
in parentheses explains and is not read. A file is bound by every row whose
folder holds it (a business area by the row of `commands` and by its own), and
may always include from the most specific of those folders.

Usage: check-includes.py [ROOT]   (ROOT defaults to the repository holding this script)
Prints one line per break, "file:line: ...", and exits 1 when there is any.
"""

import pathlib
import re
import sys

SOURCE_ROOT = "app/desktop/src/"
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
TICKED = re.compile(r"`([^`]+)`")


def cells(line):
    return [cell.strip() for cell in line.strip().strip("|").split("|")]


def without_parentheses(text):
    depth = 0
    kept = []
    for ch in text:
        if ch == "(":
            depth += 1
        elif ch == ")" and depth:
            depth -= 1
        elif not depth:
            kept.append(ch)
    return "".join(kept)


def read_rules(architecture):
    """Maps a folder under app/desktop/src ("commands/books") to what it may include."""
    rules = {}
    column = None
    for line in architecture.read_text(encoding="utf-8").splitlines():
        if not line.lstrip().startswith("|"):
            column = None
            continue
        row = cells(line)
        if column is None:
            headers = [cell.lower() for cell in row]
            column = next((i for i, h in enumerate(headers) if h.startswith("may include")), -1)
            continue
        if column < 0 or column >= len(row) or set(row[0]) <= set("-: "):
            continue
        folder = TICKED.fullmatch(row[0])
        if not folder or not folder.group(1).startswith(SOURCE_ROOT):
            continue
        name = folder.group(1)[len(SOURCE_ROOT):].rstrip("/")
        rules[name] = TICKED.findall(without_parentheses(row[column]))
    return rules


def allows(token, header):
    if token.endswith(".h"):
        return header == token
    return header.startswith(token.rstrip("/") + "/")


def check(root):
    architecture = root / "ARCHITECTURE.md"
    rules = read_rules(architecture)
    if not rules:
        return [f"{architecture}: no table row names a folder of {SOURCE_ROOT}"]
    breaks = []
    source = root / SOURCE_ROOT
    for path in sorted(source.rglob("*")):
        if path.suffix not in (".h", ".cpp", ".inc") or not path.is_file():
            continue
        relative = path.relative_to(source).as_posix()
        owners = [folder for folder in rules if relative.startswith(folder + "/")]
        if not owners:
            continue
        home = max(owners, key=len)
        allowed = [token for folder in owners for token in rules[folder]]
        text = path.read_text(encoding="utf-8", errors="replace")
        for number, line in enumerate(text.splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            header = match.group(1)
            if allows(home, header) or any(allows(token, header) for token in allowed):
                continue
            may = ", ".join(f"`{token}`" for token in allowed) or "nothing of the engine"
            breaks.append(f'{path.relative_to(root).as_posix()}:{number}: includes "{header}", '
                          f"but `{home}` may include {may} besides itself (ARCHITECTURE.md)")
    return breaks


def main():
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent
    breaks = check(root)
    for line in breaks:
        print(line)
    return 1 if breaks else 0


if __name__ == "__main__":
    sys.exit(main())
