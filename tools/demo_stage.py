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


def sun_direction(azimuth, elevation):
    """The direction to a sun in the world (y down) at an azimuth round from +z toward +x and
    an elevation, in degrees."""
    a, e = math.radians(azimuth), math.radians(elevation)
    return [math.cos(e) * math.sin(a), -math.sin(e), math.cos(e) * math.cos(a)]


def sun_squares(text):
    """The race's sun as scene.c paints it: the corners of its halo and of its disc (each in
    the GPU's quad order, in the console's units), the texel rectangle of its sprite, and the
    halo's and the disc's shades."""
    squares = {}
    for name in ("sunHalo", "sunDisc"):
        found = re.search(r"static const short " + name + r"\[4\]\[3\] = \{(.*?)\};", text, re.S)
        if not found:
            raise SystemExit("scene.c: no " + name + " where demo_stage.py reads it")
        numbers = [int(value) for value in re.findall(r"-?\d+", found.group(1))]
        squares[name] = [numbers[i:i + 3] for i in range(0, 12, 3)]
    shades = {}
    for name in ("SUN_HALO_COLOUR", "SUN_DISC_COLOUR"):
        found = re.search(r"#define\s+" + name + r"\s+0x([0-9A-Fa-f]{6})", text)
        if not found:
            raise SystemExit("scene.c: no #define " + name)
        shades[name] = int(found.group(1)[4:], 16)
    u, v, size = defined(text, "SUN_U"), defined(text, "SUN_V"), defined(text, "SUN_TEXELS")
    return squares["sunHalo"], squares["sunDisc"], (u, v, u + size - 1, v + size - 1), shades


def sun_page(scene, demo):
    """The texture page word the race paints its sun with: the walls' page (demo.h), the
    sprite's texels added to what lies behind them (SUN_PAGE in scene.c)."""
    if not re.search(r"#define\s+SUN_PAGE\s+\(WALL_PAGE \| 1 << 5\)", scene):
        raise SystemExit("scene.c: SUN_PAGE is not the walls' page added over the sky")
    if not re.search(r"#define\s+WALL_PAGE\s+\(WALL_X / 64 \| 2 << 7\)", demo):
        raise SystemExit("demo.h: WALL_PAGE is not the walls' page of direct texels")
    return defined(demo, "WALL_X") // 64 | 2 << 7 | 1 << 5


def middle(corners):
    return [sum(corner[i] for corner in corners) / 4.0 for i in range(3)]


def sun_lines(sun, scene, demo, projection, width, height):
    """The sun as the stage's light and the race's record of the sun it paints. The stage's
    sun is in the sky's direction; white, its disc the real sun's half a degree across and
    its halo four times that; its power the share of the frame's light such a disc would give
    at full brightness. The sun the race paints low in its sky (scene.c's drawSun) is its
    picture, not its light, so the engine places the stage's (held, from no primitives).

    The record is the law the race paints that picture by, in the console's units and
    measured at the race's H: its light vector toward the sun's middle and its disc's
    corners; the sun drawn while its middle is on the screen (the window the whole screen,
    its distance scale from the middle to a corner); the disc's sprite and shade; no rays;
    no grey, the grey's point never passed; and the halo as the one element of its chain,
    the sprite whole on a square about the sun, at the halo's shade and its size at the
    sun's distance."""
    disc = math.tan(math.radians(SUN_DIAMETER_DEG / 2))
    halo = 4 * disc
    power = math.pi * (projection * disc) ** 2 / (width * height)
    halo_corners, disc_corners, texels, shades = sun_squares(scene)
    page = sun_page(scene, demo)
    centre = middle(disc_corners)
    vector = [int(round(value)) for value in centre]
    distance = math.sqrt(sum(value * value for value in middle(halo_corners)))
    side = math.dist(halo_corners[0], halo_corners[1])
    reach = int(round(side / 2 * projection / distance))
    half_width, half_height = width // 2, height // 2
    span = half_width + half_height
    one = 4096
    sprite = " ".join(str(value) for value in texels)
    # The chain's level is its base wherever the sun is inside the window (k never passes
    # the sun's own 4096, and 13 bits of shift keep all of it below one), capped there.
    chain_level = shades["SUN_HALO_COLOUR"]
    return [
        "sun_world %.4f %.4f %.4f" % tuple(sun),
        "sun_colour 1 1 1",
        "sun_angle %.8f %.8f %.8f" % (disc, halo, halo),
        "sun_power %.8f 1 0" % power,
        "sun_present 0",
        "sun_record_light %s" % " ".join(str(value) for value in vector + sum(disc_corners, [])),
        "sun_record_word 1 1 %d" % projection,
        "sun_record_window 0 %d %d" % (half_height, span),
        "sun_record_disc %s 0 %d %d" % (sprite, page, shades["SUN_DISC_COLOUR"]),
        "sun_record_glow %s 0 %d 0 0 0 0 0 0 %d" % (sprite, page, one // 4),
        "sun_record_chain %d %d 0 0 0 13 %d %d 0 0 0 0 0 %d %d 0 %d" % (
            page, one, chain_level, chain_level, texels[0], texels[1], texels[2] - texels[0]),
        "sun_record_element 2 0 0 %d %d" % (reach, one),
        "sun_record_grey %d 0 0 0 0 0 0 0" % one,
        "sun_record_sky 0",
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
    # DQA as the race sets it at the start: -(DQB / 65536) FADE_START / H, truncated toward
    # zero as C divides. (Across the ring the race drives into its mist, a fade of its own
    # that reaches one whole; the stage states the course's.)
    dqa = -int((far >> 16) * start / projection)
    # The fade reaches nine tenths of its far half where DQA 65536 H / SZ is a tenth of DQB.
    fog_end = int(-dqa * 65536 * projection / (far / 10.0))
    haze = sixteenths_to_bytes(far_colour(scene))
    zenith = [int(value * 0.6) for value in haze]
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
    lines += sun_lines(sun_direction(SKY_SUN_AZIMUTH, SKY_SUN_ELEVATION), scene, demo, projection, 320, 240)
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
