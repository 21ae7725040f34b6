#!/usr/bin/env python3
"""Every document and tool that the program's messages or the documents name must exist.

Scans the sources under src/ and tools/, the documents under docs/ and README.md for
names of the form docs/NAME.md and tools/NAME, and fails, listing each missing name with
the files that name it, when one of them is not in the repository.
"""

import pathlib
import re
import sys
import tempfile

NAME = re.compile(r"(?<![/A-Za-z0-9_}])((?:docs/[A-Za-z0-9_.-]+\.md)|(?:tools/[A-Za-z0-9_][A-Za-z0-9_.-]*[A-Za-z0-9_]))")
SCANNED = ("*.cpp", "*.h", "*.md", "*.py", "*.txt")

# Names the program's own texts give that are not in the repository yet, each with why.
NOT_YET = {
    "tools/recomp": "the targets file's header names by it the jump-target list of the title's "
    "generator, whose list here tools/gen reads from the jr= lines themselves",
}


def scanned_files(root):
    files = [root / "README.md"]
    for folder in ("src", "tools", "docs"):
        for pattern in SCANNED:
            files.extend((root / folder).rglob(pattern))
    own = pathlib.Path(__file__).resolve()
    return [f for f in files if f.is_file() and f.resolve() != own]


def missing_names(root):
    named = {}
    for path in scanned_files(root):
        text = path.read_text(encoding="utf-8", errors="replace")
        for match in NAME.finditer(text):
            name = match.group(1).rstrip(".")
            named.setdefault(name, set()).add(str(path.relative_to(root)))
    return {name: sorted(where) for name, where in sorted(named.items())
            if not (root / name).exists() and name not in NOT_YET}


def self_test():
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        (root / "docs").mkdir()
        (root / "tools").mkdir()
        (root / "src").mkdir()
        (root / "docs" / "HERE.md").write_text("see tools/maker and docs/GONE.md\n")
        (root / "tools" / "maker").write_text("# made by tools/maker.\n")
        (root / "src" / "a.cpp").write_text('"read docs/HERE.md 2, then run tools/absent or tools/recomp"\n')
        (root / "src" / "CMakeLists.txt").write_text("${CMAKE_BINARY_DIR}/tools/made build/tools/qv_gen\n")
        (root / "README.md").write_text("The lift is made by tools/maker (docs/HERE.md).\n")
        found = missing_names(root)
        expected = {"docs/GONE.md": ["docs/HERE.md"], "tools/absent": ["src/a.cpp"]}
        if found != expected:
            print("check_names self-test: found %r, expected %r" % (found, expected))
            return 1
    print("check_names self-test: passed")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    root = pathlib.Path(argv[1] if len(argv) > 1 else ".").resolve()
    missing = missing_names(root)
    for name, reason in NOT_YET.items():
        print("%s is named but not here: %s" % (name, reason))
    for name, where in missing.items():
        print("%s is named but not in the repository (named in %s)" % (name, ", ".join(where)))
    if missing:
        return 1
    print("every named document and tool is in the repository")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
