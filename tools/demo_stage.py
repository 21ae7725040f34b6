#!/usr/bin/env python3
"""Writes the demo title's stage folder.

  demo_stage.py SCENE_C OUT    OUT/stage.txt

The stage of the demo's race: its depth cue as the race programs the GTE (the fade toward the
sky's colour, none nearer than FADE_START), read from the demo's own source so that both
always agree, for the host's world to fall back on while the demo's world states no fog.
"""
import os
import re
import sys


def defined(text, name):
    found = re.search(r"#define\s+" + name + r"\s+(?:\(1 << (\d+)\)|(-?\d+))", text)
    if not found:
        raise SystemExit("scene.c: no #define " + name)
    return 1 << int(found.group(1)) if found.group(1) else int(found.group(2))


def far_colour(text):
    """The GTE's far colour, control registers 21 to 23, in sixteenths."""
    colour = []
    for register in (21, 22, 23):
        found = re.search(r"GTE_CTC\(%d,\s*(0x[0-9A-Fa-f]+|\d+)\s*<<\s*4\)" % register, text)
        if not found:
            raise SystemExit("scene.c: the far colour's register %d is not set" % register)
        colour.append(int(found.group(1), 0) << 4)
    return colour


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as source:
        text = source.read()
    projection = defined(text, "PROJECTION")
    start = defined(text, "FADE_START")
    far = defined(text, "FADE_FAR")
    # DQA as the race sets it: -128 FADE_START / H, truncated toward zero as C divides.
    dqa = -int(128 * start / projection)
    os.makedirs(sys.argv[2], exist_ok=True)
    with open(os.path.join(sys.argv[2], "stage.txt"), "w", encoding="utf-8") as out:
        out.write("# The demo race's stage, written by tools/demo_stage.py from scene.c.\n")
        out.write("version 1\n")
        out.write("ramp %d %d %d\n" % (dqa, far, projection))
        out.write("ramp_far %d %d %d\n" % tuple(far_colour(text)))


if __name__ == "__main__":
    main()
