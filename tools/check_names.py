#!/usr/bin/env python3
"""Every path that the program's messages or the documents name must exist.

Scans the sources under src/ and tools/, the documents under docs/ and README.md for
names of the form docs/NAME.md and tools/NAME (in folders below those too), and the
messages (the string literals of the C++ sources) and the documents for the paths they give
in parentheses: FOLDER/NAME under the repository or src/ (a file, a folder, or the stem of
files, as render/frame/frame_pictures names frame_pictures.h and .cpp), and NAME.md, NAME.py,
NAME.hlsl or a snake_case NAME.h or NAME.cpp alone. It fails, listing each missing name with
the files that name it, when one of them is not in the repository.
"""

import pathlib
import re
import sys
import tempfile

NAME = re.compile(r"(?<![/A-Za-z0-9_}])((?:docs/(?:[A-Za-z0-9_.-]+/)*[A-Za-z0-9_.-]+\.md)|"
                  r"(?:tools/(?:[A-Za-z0-9_.-]+/)*[A-Za-z0-9_][A-Za-z0-9_.-]*[A-Za-z0-9_]))")
SCANNED = ("*.cpp", "*.h", "*.md", "*.py", "*.txt")
# A C++ string literal, whose text is a message.
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
BRACKETED = re.compile(r"\(([^()\n]{1,240})\)")
# A path inside parentheses: folders and a name, or a file name alone. A snake_case name is
# asked of .h and .cpp, since "(camera.h)" is also how a text names a field.
PATH = re.compile(r"(?<![A-Za-z0-9_./-])([A-Za-z0-9_][A-Za-z0-9_.-]*(?:/[A-Za-z0-9_][A-Za-z0-9_.-]*)+|"
                  r"[A-Za-z0-9_]+\.(?:md|py|hlsl)|[A-Za-z0-9]+_[A-Za-z0-9_]*\.(?:cpp|h))(?![A-Za-z0-9_/])")
# The folders a path in parentheses may begin with: the repository's own and src/'s.
TOP = ("docs", "tools", "src", "tests", "shaders")

# Words that look like paths but are none.
NOT_PATHS = {
    "console/modern/advanced": "the three settings modes, one after another",
}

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


def bracketed_paths(path, text, source_folders):
    """The paths a file names in parentheses: in a C++ file only its messages."""
    if path.suffix in (".cpp", ".h"):
        text = "\n".join(LITERAL.findall(text))
    elif path.suffix != ".md":
        return []
    found = []
    for bracket in BRACKETED.finditer(text):
        for name in PATH.findall(bracket.group(1)):
            name = name.rstrip(".")
            if "/" in name and name.split("/")[0] not in TOP + source_folders:
                continue
            if name not in NOT_PATHS:
                found.append(name)
    return found


def path_exists(root, name):
    if "/" not in name:
        if name.endswith(".md"):
            return (root / "docs" / name).exists() or (root / name).exists()
        return any(True for _ in root.rglob(name))
    for base in (root, root / "src"):
        place = base / name
        if place.exists() or any(True for _ in place.parent.glob(place.name + ".*")):
            return True
    return False


def missing_names(root):
    named = {}
    source_folders = tuple(p.name for p in (root / "src").iterdir() if p.is_dir()) if (root / "src").is_dir() else ()
    for path in scanned_files(root):
        text = path.read_text(encoding="utf-8", errors="replace")
        where = str(path.relative_to(root))
        for match in NAME.finditer(text):
            name = match.group(1).rstrip(".")
            if not (root / name).exists() and name not in NOT_YET:
                named.setdefault(name, set()).add(where)
        for name in bracketed_paths(path, text, source_folders):
            if not path_exists(root, name) and name not in NOT_YET:
                named.setdefault(name, set()).add(where)
    return {name: sorted(where) for name, where in sorted(named.items())}


def self_test():
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        (root / "docs").mkdir()
        (root / "tools").mkdir()
        (root / "src" / "model").mkdir(parents=True)
        (root / "docs" / "HERE.md").write_text("see tools/maker and docs/GONE.md (src/model/reader.cpp)\n")
        (root / "tools" / "maker").write_text("# made by tools/maker.\n")
        (root / "src" / "model" / "reader.cpp").write_text("// a reader (model/lost, cameraSet) in a comment\n")
        (root / "src" / "a.cpp").write_text('"read docs/HERE.md 2, then run tools/absent or tools/recomp"\n'
                                           '"(docs/deep/viewer.md lists it) (model/reader) (model/gone, f)"\n'
                                           '"the lens (camera.h) and (v.h), (HERE.md) (NOPE.md) (lost_file.h)"\n'
                                           '"modes (console/modern/advanced)"\n')
        (root / "src" / "CMakeLists.txt").write_text("${CMAKE_BINARY_DIR}/tools/made build/tools/qv_gen\n")
        (root / "README.md").write_text("The lift is made by tools/maker (docs/HERE.md).\n")
        found = missing_names(root)
        expected = {"NOPE.md": ["src/a.cpp"], "docs/GONE.md": ["docs/HERE.md"], "docs/deep/viewer.md": ["src/a.cpp"],
                    "lost_file.h": ["src/a.cpp"], "model/gone": ["src/a.cpp"], "tools/absent": ["src/a.cpp"]}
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
    print("every named document, tool and path is in the repository")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
