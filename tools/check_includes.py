#!/usr/bin/env python3
"""Fails when a source or test file includes a folder above its own.

The folders, from the bottom: platform, base, cpu, console, core, render and model (one
level, neither including the other), app. A file under src/<folder> may include its own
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

LEVELS = {"platform": 0, "base": 1, "cpu": 2, "console": 3, "core": 4, "render": 5, "model": 5, "app": 6}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SUFFIXES = {".h", ".hpp", ".cpp", ".c", ".inc"}

# The host application's area folders, from the bottom: a file under src/app/<area> (and a
# test under tests/app/<area>) may include its own area and the areas below it. The test
# helpers directly under tests/app belong to no area and may be included by any test.
APP_AREAS = ["settings", "display", "sound", "input", "disc", "pacing", "vrr", "recordings", "pictures", "debug",
             "startup"]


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


def check_app_areas(root):
    """Every include under src/app/<area> and tests/app/<area> that reaches an area above its own."""
    found = []
    rank = {area: level for level, area in enumerate(APP_AREAS)}
    for top in ("src", "tests"):
        for area in APP_AREAS:
            base = root / top / "app" / area
            if not base.is_dir():
                continue
            for path in sorted(base.rglob("*")):
                if not path.is_file() or path.suffix not in SUFFIXES:
                    continue
                text = path.read_text(encoding="utf-8", errors="replace")
                for number, line in enumerate(text.splitlines(), 1):
                    match = INCLUDE.match(line)
                    parts = match.group(1).split("/") if match else []
                    if len(parts) < 3 or parts[0] != "app" or parts[1] not in rank:
                        continue
                    if rank[parts[1]] > rank[area]:
                        shown = path.relative_to(root).as_posix()
                        found.append(f'{shown}:{number}: includes "{match.group(1)}", but app/{area} may not '
                                     f"include app/{parts[1]}")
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
    found += check_app_areas(root)
    return found


def self_test():
    """Checks the checker on a made tree: what it must name and what it must let pass."""
    files = {
        "src/cpu/ok.cpp": '#include "cpu/a.h"\n#include "base/b.h"\n#include <vector>\n',
        "src/cpu/up.cpp": '#include "cpu/a.h"\n\n#include "console/bus.h"\n',
        "src/render/side.h": '#include "model/mesh.h"\n#include "core/c.h"\n',
        "src/model/side.cpp": '  #  include "render/r.h"\n',
        "src/app/top.cpp": '#include "render/r.h"\n#include "model/m.h"\n#include "build_stamp.h"\n',
        "src/console/gen.cpp": '#include "lift/demo.h"\n',
        "tests/cpu/helper_ok.cpp": '#include "temp_folder.h"\n#include "cpu/cpu.h"\n',
        "tests/cpu/up_test.cpp": '#include "console/system.h"\n',
        "tests/gen/free.cpp": '#include "app/x.h"\n',
    }
    expected = [
        'src/cpu/up.cpp:3: includes "console/bus.h", but cpu may not include console',
        'src/model/side.cpp:1: includes "render/r.h", but model may not include render',
        'src/render/side.h:1: includes "model/mesh.h", but render may not include model',
        'tests/cpu/up_test.cpp:1: includes "console/system.h", but cpu may not include console',
    ]
    files.update({
        "src/app/debug/ok.cpp": '#include "app/debug/a.h"\n#include "app/sound/b.h"\n#include "render/r.h"\n',
        "src/app/sound/up.cpp": '#include "app/sound/a.h"\n#include "app/debug/debug_host.h"\n',
        "tests/app/input/helper_ok_test.cpp": '#include "app/host_fixture.h"\n#include "app/settings/s.h"\n',
        "tests/app/input/up_test.cpp": '#include "app/startup/host_setup.h"\n',
    })
    expected += [
        'src/app/sound/up.cpp:2: includes "app/debug/debug_host.h", but app/sound may not include app/debug',
        'tests/app/input/up_test.cpp:1: includes "app/startup/host_setup.h", but app/input may not include app/startup',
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
