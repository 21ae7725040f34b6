#!/usr/bin/env python3
"""Fails when a source or test file includes a folder above its own.

The folders, from the bottom: base, platform, formats, cpu, console, core, render and model
(one level, neither including the other), app. A file under src/<folder> may include its own
folder and the folders below it; a file under tests/<folder> may include what
src/<folder> may, and the test helpers under tests/. Each offending include is named by
file and line.

    check_includes.py [root]      checks the tree at root (the repository by default)
    check_includes.py --self-test checks the checker on a tree it makes
"""

import pathlib
import re
import sys
import tempfile

LEVELS = {"base": 0, "platform": 1, "formats": 2, "cpu": 3, "console": 4, "core": 5, "render": 6, "model": 6, "app": 7}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SUFFIXES = {".h", ".hpp", ".cpp", ".c", ".inc"}


def allowed(folder, included):
    """Whether a file of folder may include the folder included."""
    if included == folder:
        return True
    return LEVELS[included] < LEVELS[folder]


def check_file(path, folder, shown):
    """The offences of one file, as 'file:line: ...' texts."""
    found = []
    text = path.read_text(encoding="utf-8", errors="replace")
    for number, line in enumerate(text.splitlines(), 1):
        match = INCLUDE.match(line)
        if not match:
            continue
        included = match.group(1).split("/")[0]
        if "/" not in match.group(1) or included not in LEVELS:
            continue
        if not allowed(folder, included):
            found.append(f'{shown}:{number}: includes "{match.group(1)}", but {folder} may not include {included}')
    return found


def check_tree(root):
    """Every offence under root's src/ and tests/ folders, in file order."""
    found = []
    for top in ("src", "tests"):
        for folder in sorted(LEVELS):
            base = root / top / folder
            if not base.is_dir():
                continue
            for path in sorted(base.rglob("*")):
                if path.is_file() and path.suffix in SUFFIXES:
                    found += check_file(path, folder, path.relative_to(root).as_posix())
    return found


def self_test():
    """Checks the checker on a made tree: what it must name and what it must let pass."""
    files = {
        "src/cpu/ok.cpp": '#include "cpu/a.h"\n#include "base/b.h"\n#include <vector>\n',
        "src/cpu/up.cpp": '#include "cpu/a.h"\n\n#include "console/bus.h"\n',
        "src/platform/low.cpp": '#include "base/b.h"\n#include "formats/png_reader.h"\n',
        "src/base/under.h": '#include "platform/os.h"\n',
        "src/render/side.h": '#include "model/mesh.h"\n#include "core/c.h"\n',
        "src/model/side.cpp": '  #  include "render/r.h"\n',
        "src/app/top.cpp": '#include "render/r.h"\n#include "model/m.h"\n#include "build_stamp.h"\n',
        "src/console/gen.cpp": '#include "lift/demo.h"\n',
        "tests/cpu/helper_ok.cpp": '#include "temp_folder.h"\n#include "cpu/cpu.h"\n',
        "tests/cpu/up_test.cpp": '#include "console/system.h"\n',
        "tests/gen/free.cpp": '#include "app/x.h"\n',
    }
    expected = [
        'src/base/under.h:1: includes "platform/os.h", but base may not include platform',
        'src/cpu/up.cpp:3: includes "console/bus.h", but cpu may not include console',
        'src/model/side.cpp:1: includes "render/r.h", but model may not include render',
        'src/platform/low.cpp:2: includes "formats/png_reader.h", but platform may not include formats',
        'src/render/side.h:1: includes "model/mesh.h", but render may not include model',
        'tests/cpu/up_test.cpp:1: includes "console/system.h", but cpu may not include console',
    ]
    with tempfile.TemporaryDirectory() as made:
        root = pathlib.Path(made)
        for name, text in files.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text, encoding="utf-8")
        found = check_tree(root)
    if found != expected:
        print("[include check] the self-test found:")
        print("\n".join(found) or "(nothing)")
        print("[include check] instead of:")
        print("\n".join(expected))
        return 1
    print("[include check] self-test passed")
    return 0


def main(arguments):
    if arguments == ["--self-test"]:
        return self_test()
    root = pathlib.Path(arguments[0] if arguments else pathlib.Path(__file__).resolve().parent.parent)
    found = check_tree(root)
    for line in found:
        print(line)
    if found:
        print(f"[include check] {len(found)} include(s) reach a folder above their own")
        return 1
    print("[include check] every include stays at or below its folder")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
