#!/usr/bin/env python3
"""Fails when a source or test file includes a folder above its own.

The folders, from the bottom: platform, base, formats, cpu, console, core, render and model
(one level, neither including the other), app. A file under src/<folder> may include its own
folder and the folders below it; a file under tests/<folder> may include what
src/<folder> may, and the test helpers under tests/. Each offending include is named by
file and line.

Inside render the subfolders are layers of their own, checked the same way: a file in
render/<sub> may include render/<sub> and the render subfolders below it. The files at
render's top are one level among them, named plain "render".

Inside app the area folders are layers too: a file in app/<area>, and a test in
tests/app/<area>, may include app/<area> and the areas below it.

    check_includes.py [root]      checks the tree at root (the repository by default)
    check_includes.py --self-test checks the checker on a tree it makes
"""

import pathlib
import re
import sys
import tempfile

LEVELS = {"platform": 0, "base": 1, "formats": 2, "cpu": 3, "console": 4, "core": 5, "render": 6, "model": 6, "app": 7}
# The layers inside a folder, from the bottom; "" is the files at the folder's top. In
# render: picture files, the shared grid helpers, the ground, the city's design, the city's
# structures, the renderer's options, the stage, the tile pack read through the stage's pack
# folders, the ground build's steps, the atmosphere fitted to the stage, then what the frame builder
# gathers (the scene capture, pictures, films, shader programs, the HUD, bakes, pass
# preparation and model passes), the frame builder and scene resolve at render's top, the
# ground under the host world's bodies and the host world, the report writers that read
# them, then the Direct3D backends.
SUBLEVELS = {
    "render": {
        "image": 0,
        "grid": 1,
        "terrain": 2,
        "city_design": 3,
        "city_structures": 4,
        "options": 5,
        "stage": 6,
        "tile_pack": 7,
        "ground_build": 8,
        "atmosphere": 9,
        "capture": 10,
        "pictures": 11,
        "movie": 12,
        "shaders": 13,
        "hud": 14,
        "bake": 15,
        "pass_prep": 16,
        "model_pass": 17,
        "": 18,
        "body_ground": 19,
        "world": 20,
        "reports": 21,
        "d3d11": 22,
        "d3d12": 23,
    },
    # The host application's area folders. The test helpers at tests/app's top belong to no
    # area: any test may include them (None: no level, neither side checked).
    "app": {
        "settings": 0,
        "display": 1,
        "sound": 2,
        "input": 3,
        "disc": 4,
        "pacing": 5,
        "vrr": 6,
        "recordings": 7,
        "pictures": 8,
        "debug": 9,
        "startup": 10,
        "": None,
    },
}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SUFFIXES = {".h", ".hpp", ".cpp", ".c", ".inc"}

def layer(folder, parts):
    """The layer inside folder of a path's parts below it: its subfolder, "" at the top,
    None where the folder has no layers."""
    if folder not in SUBLEVELS:
        return None
    return parts[0] if len(parts) > 1 else ""


def name(folder, sub):
    return folder if not sub else f"{folder}/{sub}"


def offence(folder, sub, included, included_sub):
    """Why a file of folder/sub may not include included/included_sub, or None."""
    if included != folder:
        if LEVELS[included] < LEVELS[folder]:
            return None
        return f"{folder} may not include {included}"
    if sub is None:
        return None
    for place in (sub, included_sub):
        if place not in SUBLEVELS[folder]:
            return f"{name(folder, place)} has no level among {folder}'s layers"
    levels = SUBLEVELS[folder]
    if levels[sub] is None or levels[included_sub] is None:
        return None
    if included_sub == sub or levels[included_sub] < levels[sub]:
        return None
    return f"{name(folder, sub)} may not include {name(folder, included_sub)}"


def check_file(path, folder, sub, shown):
    """The offences of one file, as 'file:line: ...' texts."""
    found = []
    text = path.read_text(encoding="utf-8", errors="replace")
    for number, line in enumerate(text.splitlines(), 1):
        match = INCLUDE.match(line)
        if not match:
            continue
        parts = match.group(1).split("/")
        included = parts[0]
        if len(parts) < 2 or included not in LEVELS:
            continue
        why = offence(folder, sub, included, layer(included, parts[1:]))
        if why:
            found.append(f'{shown}:{number}: includes "{match.group(1)}", but {why}')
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
                    sub = layer(folder, path.relative_to(base).parts)
                    found += check_file(path, folder, sub, path.relative_to(root).as_posix())
    return found


def self_test():
    """Checks the checker on a made tree: what it must name and what it must let pass."""
    files = {
        "src/app/debug/ok.cpp": '#include "app/debug/a.h"\n#include "app/sound/b.h"\n#include "render/r.h"\n',
        "src/app/sound/up.cpp": '#include "app/sound/a.h"\n#include "app/debug/debug_host.h"\n',
        "tests/app/input/helper_ok_test.cpp": '#include "app/host_fixture.h"\n#include "app/settings/s.h"\n',
        "tests/app/input/up_test.cpp": '#include "app/startup/host_setup.h"\n',
        "src/cpu/ok.cpp": '#include "cpu/a.h"\n#include "base/b.h"\n#include <vector>\n',
        "src/cpu/up.cpp": '#include "cpu/a.h"\n\n#include "console/bus.h"\n',
        "src/platform/low.cpp": '#include "platform/os.h"\n#include "base/b.h"\n#include "formats/png_reader.h"\n',
        "src/base/over.h": '#include "platform/os.h"\n',
        "src/render/side.h": '#include "model/mesh.h"\n#include "core/c.h"\n',
        "src/model/side.cpp": '  #  include "render/r.h"\n',
        "src/app/top.cpp": '#include "render/r.h"\n#include "model/m.h"\n#include "build_stamp.h"\n',
        "src/console/gen.cpp": '#include "lift/demo.h"\n',
        "src/render/frame.cpp": '#include "render/stage/s.h"\n#include "render/d3d11/device.h"\n',
        "src/render/stage/s.cpp": '#include "render/image/p.h"\n#include "render/stage/s.h"\n'
        '#include "render/pictures/q.h"\n#include "render/frame.h"\n',
        "src/render/d3d11/device.cpp": '#include "render/frame.h"\n#include "render/image/p.h"\n',
        "src/render/unplaced/u.cpp": '#include "render/image/p.h"\n',
        "tests/cpu/helper_ok.cpp": '#include "temp_folder.h"\n#include "cpu/cpu.h"\n',
        "tests/cpu/up_test.cpp": '#include "console/system.h"\n',
        "tests/gen/free.cpp": '#include "app/x.h"\n',
        "tests/render/image/p_test.cpp": '#include "render/image/p.h"\n#include "render/movie/m.h"\n',
    }
    expected = [
        'src/app/sound/up.cpp:2: includes "app/debug/debug_host.h", but app/sound may not include app/debug',
        'src/cpu/up.cpp:3: includes "console/bus.h", but cpu may not include console',
        'src/model/side.cpp:1: includes "render/r.h", but model may not include render',
        'src/platform/low.cpp:2: includes "base/b.h", but platform may not include base',
        'src/platform/low.cpp:3: includes "formats/png_reader.h", but platform may not include formats',
        'src/render/frame.cpp:2: includes "render/d3d11/device.h", but render may not include render/d3d11',
        'src/render/side.h:1: includes "model/mesh.h", but render may not include model',
        'src/render/stage/s.cpp:3: includes "render/pictures/q.h", but render/stage may not include render/pictures',
        'src/render/stage/s.cpp:4: includes "render/frame.h", but render/stage may not include render',
        'src/render/unplaced/u.cpp:1: includes "render/image/p.h", but render/unplaced has no level among render\'s layers',
        'tests/app/input/up_test.cpp:1: includes "app/startup/host_setup.h", but app/input may not include app/startup',
        'tests/cpu/up_test.cpp:1: includes "console/system.h", but cpu may not include console',
        'tests/render/image/p_test.cpp:2: includes "render/movie/m.h", but render/image may not include render/movie',
    ]
    with tempfile.TemporaryDirectory() as made:
        root = pathlib.Path(made)
        for path, text in files.items():
            (root / path).parent.mkdir(parents=True, exist_ok=True)
            (root / path).write_text(text, encoding="utf-8")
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
