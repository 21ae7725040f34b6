#!/usr/bin/env python3
"""Writes the demo title's stage folder.

  demo_stage.py SCENE_C DEMO_H OUT    OUT/stage.txt, OUT/environment.txt, OUT/ground/

The stage of the demo's race, read from the demo's own sources so that both always agree:
its depth cue as the race programs the GTE (the fade toward the sky's colour, none nearer
than FADE_START) and the fog band it makes, the race's projection and its camera at the
start, its sky's sun high on the course's right, lamps along the course and a floodlight by
its start, and the ground folder under and around the course (tools/demo_ground.py).
"""
import math
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_ground  # noqa: E402
import demo_scenery  # noqa: E402


def defined(text, name):
    found = re.search(r"#define\s+" + name + r"\s+(?:\(1 << (\d+)\)|(-?\d+))", text)
    if not found:
        raise SystemExit("scene.c: no #define " + name)
    return 1 << int(found.group(1)) if found.group(1) else int(found.group(2))


def far_colour(text):
    """The GTE's far colour, control registers 21 to 23, in sixteenths: the race's fog record's."""
    found = re.search(r"struct Fog fog = \{\{" + r",\s*".join([r"(0x[0-9A-Fa-f]+|\d+)\s*<<\s*4"] * 3) + r"\}", text)
    if not found:
        raise SystemExit("scene.c: the race's fog record gives no far colour")
    return [int(value, 0) << 4 for value in found.groups()]


def sixteenths_to_bytes(colour):
    return [min(255, value >> 4) for value in colour]


def car_light(text):
    """The race's light from above: the first row of the car's light matrix, a unit vector
    in 1/4096. Its colours lift the paint's weak channels rather than tint the world, so the
    sun keeps the stage's white."""
    rows = re.search(r"carLights\[3\]\[3\] = \{\{(-?\w+), (-?\w+), (-?\w+)\}", text)
    if not rows:
        raise SystemExit("scene.c: the car's light is not where demo_stage.py reads it")
    one = 4096
    return [{"FIXED_ONE": one, "-FIXED_ONE": -one, "0": 0}[word] / one for word in rows.groups()]


def sun_direction(azimuth, elevation):
    """The direction to a sun in the world (y down) at an azimuth round from +z toward +x and
    an elevation, in degrees."""
    a, e = math.radians(azimuth), math.radians(elevation)
    return [math.cos(e) * math.sin(a), -math.sin(e), math.cos(e) * math.cos(a)]


def sun_lines(sun, light, projection, width, height):
    """The sun as the stage's light and the title's record of its own light: the stage's sun
    in the sky's direction; white, its disc the real sun's half a degree across and its halo
    four times that; its power the share of the frame's light such a disc would give at full
    brightness. The sun the race paints low in its sky (scene.c's drawSun) is its picture,
    not its light, so the engine places this one (held, from no primitives), and the record
    holds the race's light from above with no disc and none of the rules of a title that
    draws its light's sun: the light's vector and the disc's corners about it in the
    console's units, measured at the race's H."""
    disc = math.tan(math.radians(SUN_DIAMETER_DEG / 2))
    halo = 4 * disc
    power = math.pi * (projection * disc) ** 2 / (width * height)
    one = 4096
    vector = [int(round(value * one)) for value in light]
    # The disc's corners about the vector, across the two axes it does not point along.
    reach = int(round(disc * one))
    axes = [i for i in range(3) if vector[i] == 0][:2]
    corners = []
    for first, second in ((-1, -1), (1, -1), (-1, 1), (1, 1)):
        corner = list(vector)
        corner[axes[0]] += first * reach
        corner[axes[1]] += second * reach
        corners += corner
    return [
        "sun_world %.4f %.4f %.4f" % tuple(sun),
        "sun_colour 1 1 1",
        "sun_angle %.8f %.8f %.8f" % (disc, halo, halo),
        "sun_power %.8f 1 0" % power,
        "sun_present 0",
        "sun_record_light %s" % " ".join(str(value) for value in vector + corners),
        "sun_record_word 0 0 %d" % projection,
    ]


def course_grey(text):
    """The mean grey of the course's striped stretches, of the console's neutral 128."""
    found = re.search(r"\(i & 1\) \? 0x([0-9A-Fa-f]{2})[0-9A-Fa-f]{4} : 0x([0-9A-Fa-f]{2})[0-9A-Fa-f]{4}\);", text)
    if not found:
        raise SystemExit("scene.c: the course's stripes are not where demo_stage.py reads them")
    return (int(found.group(1), 16) + int(found.group(2), 16)) / 2.0 / 128.0


# The sun's disc as the sky shows it, in degrees across.
SUN_DIAMETER_DEG = 0.533

# The sun of the race's sky: high enough to light the whole course, low enough that what
# stands by it casts a shadow that reads, and on the right of the start and a little behind
# the car, so that the shadows fall across the chase camera's view and the faces it sees are
# lit. The medium states no elevation of its own, so the user's modern.sun_elevation lifts a
# sun below it.
SKY_SUN_AZIMUTH = 110
SKY_SUN_ELEVATION = 40

# At a solar energy of 1 an exposure of 6 shows the sunlit meadow and the sky over it in the
# middle of the display's range (the default 20 washes them out to white). A body's lamp of
# 200 candelas, at a unit of light of 48 cd/m2, lights as the course's lamps do.
ENVIRONMENT = """# Stage art and prepared atmospheric seed. Palette and sun direction are in stage.txt.
version 2
reference_altitude_m 0
rayleigh_scale 1
mie_scale 1.5
mie_height_m 1200
radiance_exposure 6
gamma 2.2
mist_extinction 0.0004
mist_height_m 120
water_mist 0.3
sun_radiance 1
exposure 1
lamp_dial_0 1
luminance_unit_cdm2 48
"""


def stage_text(scene, demo, ground):
    projection = defined(scene, "PROJECTION")
    start = defined(scene, "FADE_START")
    far = defined(scene, "FADE_FAR")
    back = defined(scene, "CAMERA_BACK")
    height = defined(scene, "CAMERA_HEIGHT")
    pitch_cos = defined(scene, "PITCH_COS") / 4096.0
    pitch_sin = defined(scene, "PITCH_SIN") / 4096.0
    points = defined(demo, "COURSE_POINTS")
    middle = defined(demo, "COURSE_MIDDLE")
    outer = defined(demo, "COURSE_OUTER")
    # DQA as the race sets it: -128 FADE_START / H, truncated toward zero as C divides.
    dqa = -int(128 * start / projection)
    # The fade reaches nine tenths of its far half where DQA 65536 H / SZ is a tenth of DQB.
    fog_end = int(-dqa * 65536 * projection / (far / 10.0))
    haze = sixteenths_to_bytes(far_colour(scene))
    zenith = [int(value * 0.6) for value in haze]
    light = car_light(scene)
    lines = [
        "# The demo race's stage, written by tools/demo_stage.py from scene.c and demo.h:",
        "# its ground under and around the course, its lamps along the course and by its",
        "# start, its fog, its camera at the start, its sky and its sun.",
        "version 1",
        "from stage_folder",
        "terrain %s" % ground,
        "terrain_name demo_course",
        # The course's vertices a lap, at its mean grey.
        "ground_level %.4f %d" % (course_grey(scene), 4 * points),
    ]
    lamps = 8
    for i in range(lamps):
        angle = 2 * math.pi * (i + 0.5) / lamps
        radius = outer + 80
        lines.append("light %d %d %d 480 12 11 9" % (radius * math.cos(angle), -96, radius * math.sin(angle)))
    # A floodlight by the start line, a metre and a half beyond the course's outer edge and
    # three metres up, eight times as bright as the lamps along the course: the car sets off
    # in its light, lit the more on the side facing it.
    lines.append("light %d %d %d 320 96 88 72" % (outer + 24, -48, 0))
    lines += [
        "ramp %d %d %d" % (dqa, far, projection),
        "ramp_far %d %d %d" % tuple(far_colour(scene)),
        "haze %d %d %d" % tuple(haze),
        "fog_band %d %d 1 planar hardware" % (start, fog_end),
        "projection %d 160 120 0 0 320 240" % projection,
        "display 0 0 320 240 0",
        # At the start, the race's camera behind the car, pitched down along the course: the
        # car stands on the ring's first point, (COURSE_MIDDLE, 0), heading along +z, and the
        # camera turns with it as scene.c's loadRotation and loadCamera place it.
        "camera_r 1 0 0 0 %.6f %.6f 0 %.6f %.6f" % (pitch_cos, -pitch_sin, pitch_sin, pitch_cos),
        "camera_pos %d %d %d" % (middle, -height, -back),
        "camera_lens %d %d %d" % (projection, 160 << 16, 120 << 16),
        "camera_end",
        # The sky as the race draws it: its clear colour, the haze, everywhere below a
        # darker zenith, the horizon drawn ahead where the fog band has faded the world into
        # it; its sun the stage's, not where the race paints one.
        "sky_name demo_noon",
        "sky_zenith %d %d %d" % tuple(zenith),
        "sky_ground %d %d %d" % tuple(haze),
        "sky_layer 0 %d 0 %d %d %d %d %d %d 0 0" % tuple([fog_end] + haze + haze),
        "sky_sun %d %d 0" % (SKY_SUN_AZIMUTH, SKY_SUN_ELEVATION),
        "sky_metres_per_unit 0.0625",
    ]
    lines += sun_lines(sun_direction(SKY_SUN_AZIMUTH, SKY_SUN_ELEVATION), light, projection, 320, 240)
    return "\n".join(lines) + "\n"


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as source:
        scene = source.read()
    with open(sys.argv[2], encoding="utf-8") as source:
        demo = source.read()
    out = sys.argv[3]
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "stage.txt"), "w", encoding="utf-8") as stage:
        stage.write(stage_text(scene, demo, "ground"))
    with open(os.path.join(out, "environment.txt"), "w", encoding="utf-8") as environment:
        environment.write(ENVIRONMENT)
    if demo_ground.main(["demo_ground.py", sys.argv[2], os.path.join(out, "ground")]) != 0:
        raise SystemExit("the ground folder was not written")
    demo_scenery.main(["demo_scenery.py", sys.argv[2], out])


if __name__ == "__main__":
    main()
