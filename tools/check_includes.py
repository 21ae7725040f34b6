#!/usr/bin/env python3
"""Fails when a source or test file includes a folder above its own.

The folders, from the bottom: platform, base, formats, cpu, console, core, world, render and
model (one level, neither including the other), app. A file under src/<folder> may include
its own folder and the folders below it; a file under tests/<folder> may include what
src/<folder> may, and the test helpers under tests/. Each offending include is named by file
and line.

Inside a folder with layers (world, render, app) the subfolders are layers of their own,
checked the same way: a file in world/<sub> may include world/<sub> and the world subfolders
below it. A layer may have layers of its own (render/d3d12/<sub>, world/city/<sub>), checked
again inside it. The files at a layered folder's top are one level among its layers, named
by the folder itself ("render", "render/d3d12").

    check_includes.py [root]      checks the tree at root (the repository by default)
    check_includes.py --self-test checks the checker on a tree it makes
"""

import pathlib
import re
import sys
import tempfile

LEVELS = {
    "platform": 0,
    "base": 1,
    "formats": 2,
    "cpu": 3,
    "console": 4,
    "core": 5,
    "world": 6,
    "render": 7,
    "model": 7,
    "app": 8,
}
# The layers inside a folder, from the bottom; "" is the files at the folder's top, None a
# place with no level (neither side checked). Layers on one level keep apart.
LAYERS = {
    # The modern world's data, which needs no device: the shared grid helpers, the stage
    # folders' files, the bodies' rest and the tree models; the ground's data; the city, the renderer's
    # settings and the tile pack; the ground's build steps, the atmosphere and the host world;
    # the sun's records and what the frame keeps of the sun, and the bakes; the stage's builds
    # that run them.
    "world": {
        "grid": 0,
        "stage": 0,
        "bodies": 0,
        "trees": 0,
        "terrain": 1,
        "city": 2,
        "render_settings": 2,
        "tile_pack": 2,
        "atmosphere": 3,
        "ground": 3,
        "host": 3,
        "bake": 4,
        "sun": 4,
        "stage_build": 5,
    },
    "world/city": {
        "plan": 0,
        "design": 1,
        "structures": 1,
    },
    # The drawing: the door headers at render's top beside the scene capture, the picture
    # files and the shader programs; the model pass's records, pass preparation, pictures and
    # presentation; the sun, the HUD, films and the scene's models; the sky (which glows as
    # the sun's law asks) and the display; the frame builder and scene resolve; the report
    # writers; the Direct3D backends.
    "render": {
        "": 0,
        "capture": 0,
        "image": 0,
        "shaders": 0,
        "model_pass": 1,
        "pass_prep": 1,
        "pictures": 1,
        "present": 1,
        "hud": 2,
        "movie": 2,
        "scene": 2,
        "sun": 2,
        "display": 3,
        "sky": 3,
        "frame": 4,
        "reports": 5,
        "d3d11": 6,
        "d3d12": 6,
    },
    # Each backend: its device objects at the bottom, its passes by concern above them, the
    # door and the state hub at its top, the hub's own steps and the debug topics over it.
    # Direct3D 11's sun passes, the sky's tables, the film's textures and the frame's picture
    # targets use only the device, its HUD pass nothing of the backend; the ground, whose
    # verbs take a narrow face of the hub, and the model pass stand over them, the hub
    # holding them all.
    "render/d3d11": {
        "device": 0,
        "frame": 1,
        "sun": 1,
        "sky": 1,
        "movie": 1,
        "hud": 1,
        "ground": 2,
        "model": 2,
        "": 3,
        "debug": 4,
        "steps": 4,
    },
    "render/d3d12": {
        "device": 0,
        "pipelines": 1,
        "sun": 1,
        "vendor_links": 1,
        "carry": 2,
        "frame": 2,
        "hud": 2,
        "lights": 2,
        "rays": 3,
        "ground": 4,
        "model": 4,
        "upscale": 5,
        "": 6,
        "debug": 7,
        "steps": 7,
    },
    # The host application's area folders. The test helpers at tests/app's top belong to no
    # area: any test may include them.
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


def name(prefix, place):
    return prefix if not place else f"{prefix}/{place}"


def offence(folders, included):
    """Why a file in the folder path `folders` (a list, from its top folder down) may not
    include a file in the folder path `included`, or None."""
    if folders[0] != included[0]:
        if LEVELS[included[0]] < LEVELS[folders[0]]:
            return None
        return f"{folders[0]} may not include {included[0]}"
    prefix = folders[0]
    depth = 1
    while prefix in LAYERS:
        levels = LAYERS[prefix]
        own = folders[depth] if depth < len(folders) else ""
        other = included[depth] if depth < len(included) else ""
        for place in (own, other):
            if place not in levels:
                return f"{name(prefix, place)} has no level among {prefix}'s layers"
        if own == other:
            if not own:
                return None
            prefix = name(prefix, own)
            depth += 1
            continue
        if levels[own] is None or levels[other] is None or levels[other] < levels[own]:
            return None
        return f"{name(prefix, own)} may not include {name(prefix, other)}"
    return None


def check_file(path, folders, shown):
    """The offences of one file, as 'file:line: ...' texts."""
    found = []
    text = path.read_text(encoding="utf-8", errors="replace")
    for number, line in enumerate(text.splitlines(), 1):
        match = INCLUDE.match(line)
        if not match:
            continue
        parts = match.group(1).split("/")
        if len(parts) < 2 or parts[0] not in LEVELS:
            continue
        why = offence(folders, parts[:-1])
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
                    folders = list(path.relative_to(root / top).parts[:-1])
                    found += check_file(path, folders, path.relative_to(root).as_posix())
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
        "src/render/frame/side.h": '#include "model/mesh.h"\n#include "core/c.h"\n#include "world/stage/s.h"\n',
        "src/model/side.cpp": '  #  include "render/r.h"\n',
        "src/app/top.cpp": '#include "render/r.h"\n#include "model/m.h"\n#include "world/host/w.h"\n#include "build_stamp.h"\n',
        "src/console/gen.cpp": '#include "lift/demo.h"\n',
        "src/render/renderer.h": '#include "render/present_types.h"\n#include "render/frame/f.h"\n',
        "src/render/frame/f.cpp": '#include "render/sky/s.h"\n#include "render/renderer.h"\n'
        '#include "render/reports/r.h"\n#include "render/d3d11/device/d.h"\n',
        "src/render/sky/s.cpp": '#include "render/image/p.h"\n#include "render/sky/s.h"\n#include "render/display/q.h"\n',
        "src/render/d3d11/device/d.cpp": '#include "render/frame/f.h"\n#include "render/d3d11/d3d11_impl.h"\n',
        "src/render/d3d12/steps/s.cpp": '#include "render/d3d12/d3d12_impl.h"\n#include "render/d3d12/device/g.h"\n'
        '#include "render/d3d12/debug/dump.h"\n',
        "src/render/d3d12/model/m.cpp": '#include "render/d3d12/rays/r.h"\n#include "render/d3d12/ground/g.h"\n',
        "src/render/unplaced/u.cpp": '#include "render/image/p.h"\n',
        "src/world/terrain/t.cpp": '#include "world/grid/g.h"\n#include "world/city/design/c.h"\n'
        '#include "render/frame/f.h"\n',
        "src/world/city/structures/s.cpp": '#include "world/city/plan/p.h"\n#include "world/terrain/t.h"\n'
        '#include "world/city/design/d.h"\n',
        "src/world/city/design/d.cpp": '#include "world/city/structures/s.h"\n#include "world/city/c.h"\n',
        "tests/cpu/helper_ok.cpp": '#include "temp_folder.h"\n#include "cpu/cpu.h"\n',
        "tests/cpu/up_test.cpp": '#include "console/system.h"\n',
        "tests/gen/free.cpp": '#include "app/x.h"\n',
        "tests/render/image/p_test.cpp": '#include "render/image/p.h"\n#include "render/movie/m.h"\n',
        "tests/world/ground/g_test.cpp": '#include "world/ground/g.h"\n#include "world/host/h.h"\n',
    }
    expected = [
        'src/app/sound/up.cpp:2: includes "app/debug/debug_host.h", but app/sound may not include app/debug',
        'src/cpu/up.cpp:3: includes "console/bus.h", but cpu may not include console',
        'src/model/side.cpp:1: includes "render/r.h", but model may not include render',
        'src/platform/low.cpp:2: includes "base/b.h", but platform may not include base',
        'src/platform/low.cpp:3: includes "formats/png_reader.h", but platform may not include formats',
        'src/render/d3d11/device/d.cpp:2: includes "render/d3d11/d3d11_impl.h", but render/d3d11/device may not '
        "include render/d3d11",
        'src/render/d3d12/model/m.cpp:2: includes "render/d3d12/ground/g.h", but render/d3d12/model may not include '
        "render/d3d12/ground",
        'src/render/d3d12/steps/s.cpp:3: includes "render/d3d12/debug/dump.h", but render/d3d12/steps may not '
        "include render/d3d12/debug",
        'src/render/frame/f.cpp:3: includes "render/reports/r.h", but render/frame may not include render/reports',
        'src/render/frame/f.cpp:4: includes "render/d3d11/device/d.h", but render/frame may not include render/d3d11',
        'src/render/frame/side.h:1: includes "model/mesh.h", but render may not include model',
        'src/render/renderer.h:2: includes "render/frame/f.h", but render may not include render/frame',
        'src/render/sky/s.cpp:3: includes "render/display/q.h", but render/sky may not include render/display',
        'src/render/unplaced/u.cpp:1: includes "render/image/p.h", but render/unplaced has no level among render\'s '
        "layers",
        'src/world/city/design/d.cpp:1: includes "world/city/structures/s.h", but world/city/design may not include '
        "world/city/structures",
        'src/world/city/design/d.cpp:2: includes "world/city/c.h", but world/city has no level among world/city\'s '
        "layers",
        'src/world/city/structures/s.cpp:3: includes "world/city/design/d.h", but world/city/structures may not '
        "include world/city/design",
        'src/world/terrain/t.cpp:2: includes "world/city/design/c.h", but world/terrain may not include world/city',
        'src/world/terrain/t.cpp:3: includes "render/frame/f.h", but world may not include render',
        'tests/app/input/up_test.cpp:1: includes "app/startup/host_setup.h", but app/input may not include app/startup',
        'tests/cpu/up_test.cpp:1: includes "console/system.h", but cpu may not include console',
        'tests/render/image/p_test.cpp:2: includes "render/movie/m.h", but render/image may not include render/movie',
        'tests/world/ground/g_test.cpp:2: includes "world/host/h.h", but world/ground may not include world/host',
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
