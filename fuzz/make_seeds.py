#!/usr/bin/env python3
"""Writes the harnesses' seed corpora, from the same kinds of inputs the tests make.

  make_seeds.py SOURCE OUT

SOURCE is the source tree (its tools/ make the pictures, archives and discs); OUT gets
one folder of seeds per harness. The seeds of the program's own encoders (shader
programs, card images, executables) come from qv_fuzz_seeds instead.
"""
import io
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data.encode() if isinstance(data, str) else data)


def raw_deflate(data, level):
    packer = zlib.compressobj(level, zlib.DEFLATED, -15)
    return packer.compress(data) + packer.flush()


def inflate_seeds(out):
    text = b"".join(b"line %d of the payload, with repeats repeats repeats\n" % i for i in range(60))
    write(out, "stored", raw_deflate(text[:300], 0))
    write(out, "fixed", raw_deflate(b"abcabcabcabcabc", 1))
    write(out, "dynamic", raw_deflate(text, 9))
    write(out, "empty", raw_deflate(b"", 6))


def bmp(width, height, bits, top_down):
    row = (width * bits // 8 + 3) & ~3
    pixels = bytearray()
    for y in range(height):
        line = bytearray()
        for x in range(width):
            line += bytes([x * 40 & 255, y * 60 & 255, (x + y) * 20 & 255])
            if bits == 32:
                line.append(128)
        pixels += line + bytes(row - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, width, -height if top_down else height, 1, bits, 0,
                         len(pixels), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(header) + len(pixels), 0, 0, 14 + len(header)) + header + pixels


def bmp_seeds(out):
    write(out, "rgb_bottom_up.bmp", bmp(5, 3, 24, False))
    write(out, "rgba_top_down.bmp", bmp(4, 4, 32, True))


def cue_seeds(out):
    write(out, "one_track.cue", 'FILE "disc.bin" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n')
    write(out, "two_tracks.cue",
          'FILE "disc.bin" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n'
          'FILE "disc_02.bin" BINARY\n  TRACK 02 AUDIO\n    PREGAP 00:02:00\n    INDEX 01 00:00:00\n')
    write(out, "index_zero.cue",
          'FILE disc.bin BINARY\r\n  TRACK 01 MODE1/2352\r\n    INDEX 01 00:00:00\r\n'
          '  TRACK 02 AUDIO\r\n    INDEX 00 00:00:02\r\n    INDEX 01 00:00:03\r\n')


def psx_exe(text):
    header = bytearray(2048)
    header[0:8] = b"PS-X EXE"
    struct.pack_into("<IIII", header, 16, 0x80010000, 0, 0x80010000, len(text))
    struct.pack_into("<I", header, 48, 0x801FFF00)
    return bytes(header) + text


def iso_seeds(source, out):
    with tempfile.TemporaryDirectory() as work:
        files = os.path.join(work, "files")
        os.makedirs(files)
        write(files, "SYSTEM.CNF", "BOOT = cdrom:\\MAIN.EXE;1\r\nTCB = 4\r\nEVENT = 10\r\nSTACK = 801FFF00\r\n")
        write(files, "MAIN.EXE", psx_exe(bytes(256)))
        write(files, "DATA.BIN", bytes(range(256)) * 4)
        base = os.path.join(work, "disc")
        subprocess.run([sys.executable, os.path.join(source, "tools", "make_disc.py"), "--iso", files, base],
                       check=True, stdout=subprocess.DEVNULL)
        with open(base + ".iso", "rb") as f:
            image = f.read()
        # Without the image's zero tail: the fuzzer works on the sectors that hold something.
        used = len(image.rstrip(b"\0"))
        write(out, "boot.iso", image[:(used + 2047) // 2048 * 2048])


def image_tool_seeds(source, png_out, zip_out):
    tool = os.path.join(source, "tools", "image_fixtures.py")
    with tempfile.TemporaryDirectory() as work:
        subprocess.run([sys.executable, tool, "png", os.path.join(work, "png")], check=True)
        subprocess.run([sys.executable, tool, "zip", os.path.join(work, "zip")], check=True)
        for kind, target, suffix in (("png", png_out, ".png"), ("zip", zip_out, ".zip")):
            os.makedirs(target, exist_ok=True)
            for name in os.listdir(os.path.join(work, kind)):
                path = os.path.join(work, kind, name)
                # The small ones only: the fuzzer's input length follows its largest seed.
                if name.endswith(suffix) and os.path.getsize(path) <= 16384:
                    shutil.copy(path, os.path.join(target, name))


def settings_seeds(out):
    write(out, "plain.ini", "; the graphics settings\n[graphics]\nmode = classic\naspect = console\n"
          "max_fps = auto\nmotion = console\ncolour = #808080\nvsync = yes\n")
    write(out, "odd.ini", "build = \na = b  c\n  sky =  a = b  c \nno equals here\n[other]\ntop = 1\n")


def city_plan_seeds(out):
    write(out, "plan.txt", "downtown 10 20 # old town\nquiet 1 2\nsuspension 1 2 3 4\nunderground 5 6 7\n"
          "replace stadium 12 4096 7\nstructure tower 3\nsection expressway lane_m 3.5 width 9 express_lanes 0\n"
          "section tram a 1\nmotorway 24 31.5\n")


def profile_seeds(out):
    write(out, "directives.profile",
          "widescreen word[0x80010000] = 1\nadvanced_stages good bad/name other good\n"
          "feedback_pictures 08\nanalog off\nanchor tex=5 release=pressed release=demo\n")
    write(out, "modifiers.profile",
          "param wide_x 320 wide\nparam light 0 switch\nmodifier fast_fog fog=1 Thick fog\n"
          "modifier neg fog=-0x10 fog=3 Negative\nsettings_lock advanced a=1 a=2 b=x=y\n"
          "key cross=x\ndescribes_world\n")


def controls_seeds(out):
    write(out, "keys.ini", "[keys]\ncross = z, space ; two keys\ncircle =\nlstick_left = left\n"
          "[mouse]\nsensitivity = 150\nstyle = recenter\n")
    write(out, "refused.ini", "before = 1\n[keys]\nCross = z\nno equals\n[ other ]\na = b\n[mouse]\nstyle = Hold\n")


def title_module_seeds(out):
    write(out, "race.profile",
          "world_state tick=80104000 car_camera=80104004 lens=256,160,120 canvas=320,240\n"
          "camera rot=8010C000 pos=8010C020 pos_scale=2\n"
          "camera_rig car=8010D000 place=10 view=20:4 pitch=24 yaw=28 roll=2C body_pitch=30 body_roll=34 "
          "roll_shake=38 wheels=60 wheelbase=68 track=6A angles=8010D004 atan=8010D100 chase_roll=6C crawl=70\n"
          "camera_eyes chase=0,-200,-600 car=0,-50,10 crawl_below=-30000 chase_crawl=12 car_crawl=4\n"
          "world_car place=10 body=80 pitch=24 yaw=28 roll=2C body_pitch=30 body_roll=34 steer=90 spin=94 "
          "rear_axis=6 pair_clut=40 nodes=body,rear,front_left,front_right\n"
          "cars list=80100000 count=80100040 slots=80100100 loader=80012340 pos=10 slot=A0 present=A4 model=10 "
          "bodies=0 select=80100200 paint=80100300\n"
          "race state=80106000 racing=3 lap=24 lap_ms=80106004 best_ms=80106008\n"
          "screens group=80112000 entry=80112002 world=2/1\n"
          "world_flyby mode=8010E000 modes=1,2,3 lens=8010E004 shot=8010E008 screens=2/1 figures=3\n"
          "world_intro step=8010F000 from=1 steps=8 screens=2/1\n"
          "world_fog far=80105000,80105004,80105008 near=1000 near_h=64\nworld_cut move=3 turn=20\n")


def runtime_seeds(out):
    write(out, "word.txt", "course_index 80010000 1   # the course number\n")
    write(out, "bytes.txt", "# two statements\ncourse_index 0x80010000 0x2\ncourse_bytes 80010004 10 4F4B00\n")


def disc_search_seeds(out):
    write(out, "track.cue", 'FILE "sub/track.img" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n'
          '  FILE game.7z BINARY\n\tTRACK 02 AUDIO\n')
    write(out, "outside.cue", 'FILE "..\\disc.bin" BINARY\r\n  TRACK 01 MODE1/2352\r\n'
          'FILE missing.bin BINARY\r\n  TRACK 02 AUDIO\r\n')


def predicate_seeds(out):
    for i, text in enumerate(("word[0x80010000] == 5", "byte[0x80010000] & 0x80 != 0",
                              "half[word[0x800F0000] + 0x10] in 0, 1, 2, 3, 4",
                              "word[0x80010000 - 4] == 1 && !word[0x80010004] == 0xFFFFFFFF")):
        write(out, "condition%d" % i, text)


def hud_font_seeds(out):
    write(out, "blocks.txt", "# a HUD font\nfont upm=1000 cap=700 xh=500\n"
          "g 48 500 M 50 350 Q 50 0 250 0 Q 450 0 450 350 C 450 700 50 700 50 350 Z\n"
          "g 56 500 M 50 0 L 450 0 L 450 700 L 50 700 Z M 150 100 L 150 300 L 350 300 L 350 100 Z\n"
          "g 32 250\nk 48 56 -20\n")
    write(out, "bad_op.txt", "g 48 500 M 0 0 X 1 1\n")
    write(out, "header_only.txt", "font cap=700\n")


def course_map_seeds(out):
    write(out, "two_lines.txt", "# a course\nline 0 0 23000 0 23000 -23000\nline -5.5 1e3 7\n")
    write(out, "other_lines.txt", "LINE 1 2\nlines 3 4\nline\t5 6\n")


def car_model_seeds(out):
    # A RAM image from 0x80100000: two cars of one model of three parts, a camera at the
    # origin looking along z, and a transform that begins with the model's first vertex
    # near the second car.
    ram = bytearray(0x1000)

    def put(address, fmt, *values):
        struct.pack_into("<" + fmt, ram, address - 0x80100000, *values)

    put(0x80100000, "II", 0x80100600, 0x80100800)
    put(0x80100040, "I", 2)
    put(0x80100100, "II", 0x80100A00, 0x80100A00)
    put(0x80100204, "I", 0x00050100)
    put(0x80100304, "h", 3)
    put(0x80100400, "9h", 4096, 0, 0, 0, 4096, 0, 0, 0, 4096)
    put(0x80100440, "hhh", 0, 0, 5)
    put(0x80100448, "iii", 101, 1, 200)
    put(0x80100610, "iii", 400, 0, 800)
    put(0x80100810, "iii", 404, 4, 800)
    put(0x801008A0, "H", 3)
    put(0x80100A10, "6I", 3, 0x80100D00, 0x80100D40, 0x80100C00, 0x80100C40, 0x80100C80)
    for part, vertex in enumerate((0, 2, 3)):
        put(0x80100C00 + 0x40 * part, "hHH", 3, 1, vertex)
    for i in range(8):
        put(0x80100D00 + 8 * i, "hhhh", 10 * i, -i, 5, 0)
    write(out, "two_cars.bin", bytes(ram))
    write(out, "empty.bin", b"")


def course_objects_seeds(out):
    # A RAM image from 0x80100000: the course's words, one object of each effect, a model
    # table of four models with a flat triangle each, the lit set and the road's sections.
    ram = bytearray(0x6000)

    def put(address, fmt, *values):
        struct.pack_into("<" + fmt, ram, address - 0x80100000, *values)

    records, states, table, lit = 0x80105C00, 0x80105800, 0x80104004, 0x80104800
    put(0x80100000, "IIII", 6, records, states, table)
    put(0x80100014, "II", lit, 0x80104C00)
    put(0x80100020, "II", 7, 2)
    put(0x80100030, "III", 0x80103200, 2, 0x80103400)
    put(0x8010003C, "I", 0x80103000)
    put(table - 4, "I", 4)
    for m in range(4):
        put(table + 12 * m, "III", 0x80104400 + 0x40 * m, 4, 0x80104100 + 0x80 * m)
        put(0x80104100 + 0x80 * m, "hH", 1, 1)
        put(0x80104400 + 0x40 * m, "hhhh", m, 2 * m, -m, 0)
    put(lit, "III", 2, lit + 0x100, lit + 0x140)
    put(lit + 12, "II", lit + 0x20, lit + 0x60)
    put(lit + 0x20, "hH", 3, 1)
    for i, (kind, third, effect, variant, selector) in enumerate(
            ((0, 4, 2, 1, 0), (1, 1, 3, 1, 12), (2, 1, 0, 0, 0), (3, 0, 1, 1, 0), (5, 0, 4, 1, 1), (6, 5, 25, 1, 0))):
        put(records + 48 * i, "iiii", i % 4, kind, third, effect)
        put(states + 44 * i, "iiiiii", 30 * i, variant, selector, 1000, -40, 3000)
        put(states + 44 * i + 36, "i", 1)
    write(out, "six_objects", bytes(ram))


def hud_geometry_seeds(out):
    # Two shapes (a closed stroke and a fill of two contours over the same points), the
    # contour counts 4 and 4, then eight points.
    shapes = bytes([0, 1 | 4, 0, 8, 0, 0, 16, 32, 0, 0] + [0] * 6) + bytes([7, 2, 0, 8, 0, 2, 8, 32, 0, 1] + [0] * 6)
    points = [(0, 0), (40, 0), (40, 40), (0, 40), (10, 10), (10, 30), (30, 30), (30, 10)]
    tail = bytes([2, 4, 4]) + b"".join(struct.pack("<hh", x, y) for x, y in points)
    write(out, "stroke_and_holed_fill.bin", bytes([2]) + shapes + tail)


def gpu_timing_seeds(out):
    # Probes on, one frame with "scene" and two probes, read back with waiting: the slot is
    # ready and valid, its times as bytes (a quarter ms each, less 8).
    times = [0] * 180
    times[0], times[1], times[52], times[53] = 40, 60, 40, 80
    steps = [0x17, 0, 0, 0, 2, 0, 4, 1, 3, 0, 4, 3, 1, 0, 0x15, 0]
    write(out, "one_frame.bin", bytes(steps + [0x07] + times))


def card_call_seeds(out):
    # InitCARD, StartCARD, _bu_init, a write and a read of frame 64, frames, a search, a
    # new file written and read back.
    calls = bytes([13, 0, 0, 0, 0, 0, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                   17, 0, 0, 4, 64 >> 7 << 3, 2, 0, 0xF0, 0xFF, 0xF0, 0xFF,
                   18, 0, 0, 2, 0, 0, 0xF0, 0xFF, 0xF0, 0xFF,
                   10, 1, ord("*"), 1, 2, 0, 0, 11, 0, 2, 0, 0, 0])
    name = b"BASLUS-00001"
    opened = bytes([5, len(name)]) + name + bytes([1, 5, 1, 0, 0])
    write(out, "requests", calls)
    write(out, "file", calls + opened + bytes([8, 0, 3, 2, 3 | 16 << 3, 0, 9, 0, 3, 0, 0, 0]))


def pictures_words_seeds(out):
    for i, text in enumerate(("stall 250", "stall", "stallion", "reach", "3", " -3", "40", "100:120",
                              "out/run/poses.txt", "lockstep")):
        write(out, "text%d" % i, text)


def texture_export_seeds(out):
    for i, text in enumerate((" export", " export 5", " export my dumps 12", " export dumps 000012", " export dumps x12",
                              " export dumps 1234567", "Export dumps")):
        write(out, "text%d" % i, text)


def pad_report_seeds(out):
    # The first byte picks the pad (1 DualShock 4, 2 DualSense, +4 adapter, +8 Bluetooth).
    usb = bytes([0x01]) + bytes([0x80] * 4) + bytes([0x08]) + bytes(58)
    write(out, "dualshock4_usb", bytes([1]) + usb)
    write(out, "dualsense_usb", bytes([2]) + usb)
    full = bytearray(78)
    full[0], full[1] = 0x11, 0x80
    write(out, "dualshock4_bluetooth", bytes([9]) + bytes(full))
    full[0] = 0x31
    write(out, "dualsense_bluetooth", bytes([10]) + bytes(full))
    write(out, "descriptor", bytes([0, 0x05, 0x01, 0x09, 0x05, 0xA1, 0x01, 0x85, 0x01, 0x75, 0x08, 0x95, 0x3F,
                                    0x81, 0x02, 0x85, 0x05, 0x95, 0x1F, 0x91, 0x02, 0xC0]))


def stage_seeds(stage_out, environment_out):
    write(stage_out, "stage.txt", "# a stage\nversion 1\nframe 9\ntime 1.5\nterrain ground\nscenery pkg\n"
          "scenery_at 1 2 3\nscenery_shown lit old\nlight 0 0 0 5 1 1 1 0 1 0 2 1 0 0 3 1 0.5 7 -1\n"
          "lamp_beam 1 3 0.5 2\nfog_band 10 200 1 radial own\nprojection 256 160 120 0 0 320 240\n"
          "camera_r 1 0 0 0 1 0 0 0 1\ncamera_pos 1 2 3\ncamera_end\nsky_layer -100 0 0 1 2 3 4 5 6 1 0\n"
          "sky_shape dome\nsky_dome 1 0 0 3 2 3 0 1 0 4 5 6 0 0 1 7 8 9\nsun_world 0 -1 0\n"
          "sun_core_level 0 1 2 3\nsun_sprite3_pt 4 1 1 1 1 1\nsun_record_roll 3 1-2 4-5\n"
          "sun_record_glare 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 1 -4\n")
    # The recorded sun on the folder's camera, with its glare over water, and shifts and
    # products far out of range.
    write(stage_out, "sun_record.txt", "version 1\ntime 2.5\nprojection 500 160 120 0 0 319 239\n"
          "camera_r 1 0 0 0 1 0 0 0 1\ncamera_pos 0 -550 0\ncamera_end\n"
          "sun_record_light 100 50 1000 90 40 1000 110 40 1000 90 60 1000 110 60 1000\n"
          "sun_record_word 1 2 480\nsun_record_window 10 100 300\nsun_record_disc 1 2 3 4 17 18 77\n"
          "sun_record_glow 5 6 7 8 33 34 200 34 9 10 2147483647 -5 1024\n"
          "sun_record_chain 51 3000 4000 1 800 -3 1 4 0 0 32 16 8 64 0 32 16\n"
          "sun_record_element 1 0 3 -32768 -32768\nsun_record_grey 2000 3 99 0 0 320 240 64\n"
          "sun_record_sky 2147483647\nsun_sprite0_where 128 256 272 0 0 0 16 16\n"
          "sun_sprite0_texels 256 200 200 1 0\nsun_record_glare_base 1 200 200 200\n"
          "sun_record_glare 1000 10000 4096 600 40 10000 0 0 2 5 1024 300 3 2 15 64 7 128 12 1 2 3 85 1 30\n"
          "sun_record_roll 4096 100-200\n")
    # The glare's shifts and products out of range, a camera higher than 32 bits can say and
    # a clock past any counter.
    write(stage_out, "sun_glare.txt", "version 1\ntime 1e300\nprojection 500 160 120 0 0 319 239\n"
          "camera_r 1 0 0 0 1 0 0 0 1\ncamera_pos 0 -3e9 0\ncamera_end\n"
          "sun_record_light 100 50 1000 90 40 1000 110 40 1000 90 60 1000 110 60 1000\n"
          "sun_record_word 1 2 300\nsun_record_window 10 100 -2147483648\nsun_record_disc 1 2 3 4 5 6 7\n"
          "sun_record_glow 1 2 3 4 5 6 2147483647 -5 2147483647 99 2147483647 -2147483648 40\n"
          "sun_record_chain 1 -2147483648 2147483647 2147483647 -2147483648 -7 2147483647 2147483647 0 "
          "255 255 255 255 255 255 255 255\nsun_record_grey -2147483648 2147483647 -77 0 0 320 240 1\n"
          "sun_record_sky 2147483647\nsun_record_glare_base 1 200 200 200\n"
          "sun_record_glare 2147483647 -2147483648 2147483647 2147483647 99 -2147483648 2147483647 "
          "2147483647 -1 7 2147483647 -2147483648 77 -3 -1 2147483647 -1 2147483647 40 1 2 3 85 1 2147483647\n"
          "sun_record_roll 4096 100-200\n")
    write(environment_out, "environment.txt", "# seed\nversion 2\ngamma 2.4\nexposure 3 # note\n"
          "sun_elevation 12\nmie_asymmetry -0.9\n")


def package_seeds(source, out):
    """aircraft.txt texts, and one with the test package's glTF after its "===" line."""
    fixture = open(os.path.join(source, "tests", "model", "package_fixture.h")).read()
    texts = re.findall(r'R"\((.*?)\)"', fixture, re.S)
    aircraft, gltf = texts[0], texts[1]
    write(out, "fixture.txt", aircraft)
    write(out, "fixture_gltf.txt", aircraft + "\n===\n" + gltf)
    write(out, "records.txt", "version 1\ngltf plane.gltf\ncontrol speed 0 100 rest 5\n"
          "part Flap range -10 10 open 3 drive spin by speed\n"
          "drive Paint heat by speed 0:0 1:1\nschedule gear by speed lag 2 1 rate 0.5 0:0 1:1\n"
          "lamp a node Body at 1 2 3 axis 0 0 2 up 0 1 1 size 1 2 table t.txt reach 5 by speed :2 1:\n"
          "nozzle n 0 0 0 1 kelvin 900 exit speed 0:1 1:2 rings 0.5 0.7 gutters 8 flame speed gas speed\n"
          "motor m 0 0 0 1 by speed flame 2 1 1 1 light 1 1 1 0.1 5 puffs 1 1 2 1 2 1 0 0 1 "
          "wisps 1 0 1 2 1 2 1 0 1 ribbon 1 1 1 1 console 300 -5 128 0:1 1:0\n"
          "console_light lights 1 0 0 0 1 0 0 0 1 colours 1 0 0 0 1 0 0 0 1 back 0 0 0 sun 1 power 2\n"
          "preset parked speed 0\nlivery red red.png\nlivery_select red a b\nlivery_palettes red 1f zz\n"
          "light l 0 0 0 1 1 1 2\ncompare c x.gltf units_per_metre 2 unlit\nlod 0.3 0.1\ndecal_layer Paint\n")


def registry_seeds(out):
    write(out, "models.txt", "# the title's models\naxes +x -z +y\ninclude models.txt\nmodel plane key=0x1a2b\n"
          "package modern jet\npackage advanced -\nbind flap a 0:1 1:0 x b 0:0 1:1 max c 0:0 2:1\n"
          "still gear 0.5\ndrops smoke glow\nlaunch 1 near 20\nflight 30 accel 2 ignite 0.5 life 6\n"
          "model tank key=77\nstation 1 Pylon plane\nstation 2 Tip nobody\n")
    write(out, "faults.txt", "model kite key=1a2b\nmodel kite key=0\nbind x y 1:0 0:1\naxes +x +y -z\n")


def model_seeds(source, json_out, gltf_out, structure_out):
    tool = os.path.join(source, "tools", "gltf_fixtures.py")
    with tempfile.TemporaryDirectory() as work:
        for kind in ("good", "broken", "structure"):
            subprocess.run([sys.executable, tool, kind, os.path.join(work, kind)], check=True)
        for folder, name in (("good", "embedded.gltf"), ("good", "model.glb"), ("broken", "cycle.gltf"),
                             ("broken", "sparse_names.gltf"), ("broken", "glb_chunk_past.glb")):
            os.makedirs(gltf_out, exist_ok=True)
            shutil.copy(os.path.join(work, folder, name), os.path.join(gltf_out, name))
        os.makedirs(structure_out, exist_ok=True)
        shutil.copy(os.path.join(work, "structure", "house", "model.gltf"), os.path.join(structure_out, "house.gltf"))
        shutil.copy(os.path.join(work, "good", "embedded.gltf"), os.path.join(structure_out, "embedded.gltf"))
    write(json_out, "nested.json", '{"a":[1,-2.5e3,true,false,null],"s":"\\u00e9\\ud83d\\ude00\\n","o":{"":{}}}')
    write(json_out, "numbers.json", "[0, -0.0, 1e-400, 1.7976931348623157e308, 123456789012345678901234567890]")
    write(json_out, "deep.json", "[" * 200 + "]" * 200)


def bctex_seeds(out):
    # A 4 x 4 RGBA8 texture of three levels, and a BC7 one of one level.
    rgba = [bytes((i * 7) & 255 for i in range(n)) for n in (64, 16, 4)]
    write(out, "rgba8", b"QVBC" + struct.pack("<IBBHIII", 2, 0, 1, 0, 4, 4, 3) +
          b"".join(struct.pack("<I", len(level)) + level for level in rgba))
    write(out, "bc7", b"QVBC" + struct.pack("<IBBHIII", 2, 1, 0, 0, 4, 4, 1) + struct.pack("<I", 16) + bytes(16))


def debug_wire_seeds(out):
    # The first byte is the length of the segments the rest arrives in, less one.
    write(out, "session", b"\x07status\r\nbp 80010000 zz\nwatch A0100000 2 log\nstep 3\nwait\n\n")
    write(out, "words", b"\xffshot \"my  file.png\" a\"b c\"d \"open\nsetreg $ra 0x10\nrunto 017\n")
    write(out, "pad", b"\x03pad hold cross,,start\npad stick l -2 0.5\npad rumble 1 255 0\npad press circle 0\n")
    write(out, "web", b"\x20GET / HTTP/1.1\r\nHost: 127.0.0.1:4711\r\n\r\n")


def debug_machine_seeds(out):
    write(out, "memory", b"mem 80010000 5\nmemb 0 100000\nw16 80100000 12345\nfind32 0 80100002 80100006\nmemt 1F800000 3\n")
    write(out, "state", b"regs tags\nreg $r31\nsetreg sp 801FFF00\nstack 2000\nfn 80010048\ntty 3\ntty off\n")
    write(out, "gte", b"gte\ngte ops clear\ngte lights\ngte flags on\ngte flags\nexec on\nexec 0x10\nexec off\nbios\nevents\n")


def debug_scene_seeds(out):
    # One scene subcommand line without its first word.
    for name, line in (("rec", b"rec 1:0x2"), ("polys", b"polys cur 1 2 exact"), ("find", b"find -3 7"),
                       ("src", b"src 1020 0 8"), ("face", b"face 0xDEADBEEF cur"), ("cue", b"cue 3"),
                       ("reproject", b"reproject 1"), ("meshes", b"meshes 3")):
        write(out, name, line)


def world_command_seeds(out):
    # The world command's argument, without its first word.
    for name, line in (("report", b""), ("steps", b"steps"), ("dial", b"dial 2 0.5"), ("refused", b"dial 4 nan"),
                       ("alone", b"dial"), ("prims", b"prims")):
        write(out, name, line)


def info_words_seeds(out):
    # The words after "renderer info" that both backends answer alike.
    for name, line in (("cputime", b"cputime worst 3"), ("gputime", b"gputime probes on"), ("ground", b"ground 12 -4"),
                       ("motorway", b"motorway 1 2"), ("textures", b"textures"), ("streets", b" 0 -100 -100 100 100")):
        write(out, name, line)


def lamp_table_seeds(out):
    # A lamp's measured table: horizontal angles, then rows of a vertical angle and intensities.
    write(out, "headlamp", b"# a headlamp\nh -20 -10 0 10 20\nv 10 0 1 2 1 0\nv 0 1 4 9 4 1\nv -10 0 1 2 1 0\n")
    write(out, "two_lines", b"h 0 5 10\nh 15 20\nv 5 1 1 1 1 1 end\nv 0 2 2 2 2 2\n")
    write(out, "refused", b"h 0 1\nv nan 1 1\nv 1 -1 1\n")


def input_recording_seeds(out):
    header = "quav-input 2\nhost brenmar\nexe -\nexe_copy -\ndisc d.cue\nprogressive 1\nanalog 0\n"
    write(out, "no_card.psxinput", header + "card_image none\n# f FRAME\nask 0 camera console\n"
          "f 0 0000 80 80 80 80\nh 0 00000000000000AB\nt 0 0.0\nm 1 0.5 a note\nh 1 0000000000000001\nend 1\n")
    write(out, "card.psxinput", header + "card_image " + "0F" * 131072 + "\nf 3 4001 10 20 30 40\nh 3 00000000000000FF\n")


def movie_seeds(movie_out, manifest_out):
    # A stored-member pack of two frames, and a texture pack manifest.
    manifest = b"movie 1\nstream s\nsize 8 8\nvideo v.ivf av1\nframes 2\nkeys 0\nframe 0 a1\nframe 1 b2\nalso 1 c3\n"
    ivf = b"DKIF" + bytes(4) + b"AV01" + bytes(20) + b"".join(struct.pack("<I", 2) + bytes(8) + b"\x12\x00" for _ in range(2))
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        archive.writestr("movie.txt", manifest, zipfile.ZIP_DEFLATED)
        archive.writestr("v.ivf", ivf, zipfile.ZIP_STORED)
    write(movie_out, "two_frames.movie", buffer.getvalue())
    write(movie_out, "manifest.txt", manifest)
    write(manifest_out, "manifest.txt", "# store\ntex 0xAB 01 4 a.png\nvideo 10 v.png\ntex 1 2 8\n")


def digest(data):
    """The two 64-bit lanes of the 128-bit hash the shader cache and the pipeline list use."""
    a, b = 0xcbf29ce484222325, 0x9e3779b97f4a7c15
    for byte in data:
        a = ((a ^ byte) * 0x100000001b3) & (2**64 - 1)
        x = ((b ^ byte) * 0xff51afd7ed558ccd) & (2**64 - 1)
        b = x ^ (x >> 29)
    return a, b


def shader_cache_seeds(out):
    code = b"\x03\x02\x23\x07program"
    write(out, "sound", b"QVSHADE2" + struct.pack("<QQQQQ", 1, 2, len(code), *digest(code)) + code)
    write(out, "defines", b"A, B=2,,C =3")


def pipeline_list_seeds(out):
    """A list of a graphics pipeline (two programs, one input element) and a compute one."""
    def words(*values):
        return struct.pack("<%dI" % len(values), *values)
    blend_target = words(0, 0, 2, 1, 1, 2, 1, 1, 5, 15)
    graphics = (words(1, 0, 1) + words(8) + b"POSITION" + words(0, 6, 0, 0, 0, 0) + words(0, 0) + blend_target * 8 +
                words(0, 0, 2, 0, 255, 255) + words(1, 1, 1, 8) * 2 + words(3, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0) +
                words(1, 28, 0, 0, 0, 0, 0, 0, 1, 3))
    compute = words(1, 1)
    payload = b""
    for day, ms, names, description in ((20000, 1.5, [b"overlay/FullVS/vs_5_0/dxil", b"-"], graphics),
                                        (20001, 0.25, [b"vrs/csVrsStep/cs_5_0/dxil"], compute)):
        payload += struct.pack("<IfHHI", day, ms, len(names), 0, len(description))
        for name in names:
            payload += struct.pack("<H", len(name)) + name
        payload += description
    write(out, "list", b"QVPIPES1" + struct.pack("<QQQQQ", len(payload), *digest(payload), 2, 0) + payload)
    write(out, "description", graphics)


def card_dir_seeds(out):
    # A card with one save of two blocks, the second frame's checksum wrong, and a short image.
    image = bytearray(131072)
    image[0:2] = b"MC"
    for block, state, link in ((1, 0x51, 1), (2, 0x53, 0xFFFF)):
        frame = bytearray(128)
        frame[0] = state
        frame[4:8] = struct.pack("<I", 16384 if state == 0x51 else 0)
        frame[8:10] = struct.pack("<H", link)
        frame[10:27] = b"BASLUS-00001QUILL"
        for i in range(127):
            frame[127] ^= frame[i]
        image[128 * block:128 * block + 128] = frame
    image[8192:8194] = b"SC"
    write(out, "two_blocks.mcd", bytes(image))
    write(out, "short.mcd", bytes(image[:300]))


def bake_seeds(bake_out, city_out):
    # A bake's fields as the harness takes them (u32, bool, string, u16 list, records, f64),
    # then the 16-byte trailer; and a city design file with a one-line key and a small plan.
    record = struct.pack("<I", 4) + b"quay" + struct.pack("<I2fB", 2, 1.5, -2.0, 3)
    fields = (struct.pack("<IB", 7, 1) + struct.pack("<I", 6) + b"ground" + struct.pack("<I3H", 3, 1, 2, 3)
              + struct.pack("<I", 1) + record + struct.pack("<d", 0.5))
    write(bake_out, "fields.bin", fields + bytes(16))
    write(bake_out, "empty_lists.bin", struct.pack("<IBIIId", 0, 0, 0, 0, 0, 0.0) + bytes(16))
    key = b"revision 4\n"
    key_hash = 0x14650FB0739D0383
    for b in key:
        key_hash = ((key_hash ^ b) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    cells = bytes([1] * 12 + [2] * 4)
    plan = struct.pack("<3fIi4i", 0.0, 0.0, 6.5, 4, 4, 0, 0, 0, 0)
    plan += struct.pack("<II", len(cells), 4) + bytes([245, 1, 253, 2])
    street = struct.pack("<I4fBf6B", 4, 0, 0, 10, 0, 4, 7.5, 0, 0, 0, 0, 0, 1)
    # No design lines, trumpet ramps, slip roads or street bridges.
    plan += struct.pack("<I", 1) + street + struct.pack("<IIII", 0, 0, 0, 0) + struct.pack("<If", 0, 0.0)
    plan += struct.pack("<IIIII", 0, 0, 0, 0, 128) + struct.pack("<II", 0, 0) + bytes(632)
    # A cache bake of the harness's key around a text and a list; its trailer is left wrong,
    # which the fuzzer mends as it explores.
    envelope_key = b"format 12\n"
    envelope_hash = 0x14650FB0739D0383
    for b in envelope_key:
        envelope_hash = ((envelope_hash ^ b) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    payload = struct.pack("<I", 6) + b"ground" + struct.pack("<I3I", 3, 1, 2, 3)
    envelope = (b"QVGB" + struct.pack("<II", 12, len(envelope_key)) + envelope_key
                + struct.pack("<Q", envelope_hash) + payload)
    write(os.path.join(os.path.dirname(bake_out), "bake_file"), "ground.bin",
          envelope + struct.pack("<QQ", len(envelope), 0))
    write(city_out, "city_design.bin", b"QVCD" + struct.pack("<IIII", 3, 4, 632, len(key)) + key
          + struct.pack("<Q", key_hash) + plan)


def ground_seeds(source, out):
    with tempfile.TemporaryDirectory() as work:
        subprocess.run([sys.executable, os.path.join(source, "tools", "ground_fixture.py"), work], check=True)
        part = {name: open(os.path.join(work, name), "rb").read()
                for name in ("terrain.txt", "kinds.bin", "align.txt", "relief.bin")}
    joined = b"QVPART".join([part["terrain.txt"], part["kinds.bin"], part["align.txt"], part["relief.bin"]])
    write(out, "coast", joined)
    write(out, "no_relief", joined.replace(b"relief relief.bin", b"# none"))


def title_map_seeds(source, out):
    """The fixture's coast without its relief and a title's map: the fixture's own map (the
    harness writes a map of its own to the folder, so most cells differ), that map with three
    cells of other kinds (one of them 0, one only in its high bits), and one of another size."""
    with tempfile.TemporaryDirectory() as work:
        subprocess.run([sys.executable, os.path.join(source, "tools", "ground_fixture.py"), work], check=True)
        part = {name: open(os.path.join(work, name), "rb").read()
                for name in ("terrain.txt", "kinds.bin", "align.txt", "map.u16")}
    head = b"QVPART".join([part["terrain.txt"].replace(b"relief relief.bin", b"# none"), part["kinds.bin"],
                           part["align.txt"]]) + b"QVPART"
    words = list(struct.unpack("<%dH" % (len(part["map.u16"]) // 2), part["map.u16"]))
    changed = list(words)
    changed[9], changed[10], changed[20] = 3, 0, changed[20] | 0x200
    write(out, "coast_map", head + part["map.u16"])
    write(out, "three_cells", head + struct.pack("<%dH" % len(changed), *changed))
    write(out, "another_size", head + part["map.u16"][:-2])


def land_use_seeds(out):
    write(out, "airfield", b"""source traced
road 6 0 0 200 0 200 150
town 0 0 100 0 100 100 0 100
water 150 150 200 150 200 200
site 30 50 50 ground meadow core 20
track gravel 8 0 20 300 20 fade 40
ring gravel 6 200 200 60
plan apron.png 10 10 200 200 wear wear.png lawn infield concrete 1.2 dust
runway 40 0 0 400 0 shoulder 10 pad 60 hold 90
turn 10 100 100 40 0 90 street plain leadoff
""")


def city_txt_seeds(out):
    write(out, "city", b"""version 1
units 0.25
cell 256
ground_res 8
style 0 house 3 1 2 1 3
style 1 office 3.5 4 10 8 20
kind 1 cells 1 base 0
kind 2 cells 2 base 1.5
b 0 0.5 0 0 1 1 1 0 1 1 1 0
b 1 2 4 4 3 2 0 1 1 1 1 0
end
""")


def tile_pack_seeds(out):
    write(out, "pack", b"""# a pack
tilepack 1
apron 2
region 1 2 3 0 0 7 3 a.png
region 1 2 3 8 0 11 3 b.png
""")


def ground_look_seeds(out):
    write(out, "look", b"""# a look
side 8
material rock rock 12.5 0.5 0.4 0.3 relief 2
bake meadow meadow 40
colour bare.rock_red 0.6 0.2 0.1
colour upland.moor 0.3 0.4 0.2
""")


def structure_library_seeds(out):
    write(out, "library", b"""# a town's materials
side 8
material brick 2.5 brick.png brick_s.png mask
material glass 1 glass.png glass_s.png glazing mirror
weather rain.png
""")


def structures_txt_seeds(out):
    write(out, "town", b"""# the town's structures
metres_per_unit 0.25
library materials
model house house lod 100 250.5 dust
place house 100 200 4 0 0 box -10 -10 10 10 cut 6 cells 1,2,3 2,2,3
place house 300 200 0 -1 1 box -10 -10 10 10 cells 1,2,3
""")


def forest_cache_seeds(out):
    # The harness keys each file by its first eight bytes, its magic: headers that match, then
    # too few texels to be whole.
    impostor = b"QTRIMPI1"
    write(out, "impostors", impostor + impostor + struct.pack("<II", 128, 9 * 32) + bytes(64))
    lighting = b"TRLIGHT1"
    write(out, "lighting", lighting + lighting + struct.pack("<6I", 1, 32, 48, 32, 9, 0) + bytes(64))


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    source, out = argv[1], argv[2]
    inflate_seeds(os.path.join(out, "inflate"))
    image_tool_seeds(source, os.path.join(out, "png"), os.path.join(out, "zip"))
    bmp_seeds(os.path.join(out, "bmp"))
    cue_seeds(os.path.join(out, "cue"))
    iso_seeds(source, os.path.join(out, "iso"))
    settings_seeds(os.path.join(out, "settings"))
    city_plan_seeds(os.path.join(out, "city_plan_file"))
    profile_seeds(os.path.join(out, "title_profile"))
    controls_seeds(os.path.join(out, "controls_file"))
    title_module_seeds(os.path.join(out, "title_module"))
    runtime_seeds(os.path.join(out, "runtime_file"))
    disc_search_seeds(os.path.join(out, "disc_search"))
    predicate_seeds(os.path.join(out, "mem_predicate"))
    card_call_seeds(os.path.join(out, "card_calls"))
    hud_font_seeds(os.path.join(out, "hud_font"))
    course_map_seeds(os.path.join(out, "course_map"))
    course_objects_seeds(os.path.join(out, "course_objects"))
    car_model_seeds(os.path.join(out, "car_model"))
    hud_geometry_seeds(os.path.join(out, "hud_geometry"))
    gpu_timing_seeds(os.path.join(out, "gpu_timing"))
    pictures_words_seeds(os.path.join(out, "pictures_words"))
    pad_report_seeds(os.path.join(out, "pad_report"))
    stage_seeds(os.path.join(out, "stage_file"), os.path.join(out, "environment_file"))
    model_seeds(source, os.path.join(out, "json"), os.path.join(out, "gltf"), os.path.join(out, "structure_model"))
    package_seeds(source, os.path.join(out, "model_package"))
    registry_seeds(os.path.join(out, "model_registry"))
    bctex_seeds(os.path.join(out, "bctex"))
    debug_wire_seeds(os.path.join(out, "debug_wire"))
    debug_machine_seeds(os.path.join(out, "debug_machine"))
    input_recording_seeds(os.path.join(out, "input_recording"))
    debug_scene_seeds(os.path.join(out, "debug_scene"))
    world_command_seeds(os.path.join(out, "world_command"))
    lamp_table_seeds(os.path.join(out, "lamp_table"))
    info_words_seeds(os.path.join(out, "info_words"))
    movie_seeds(os.path.join(out, "movie_pack"), os.path.join(out, "replacement_manifest"))
    shader_cache_seeds(os.path.join(out, "shader_cache"))
    card_dir_seeds(os.path.join(out, "card_dir"))
    texture_export_seeds(os.path.join(out, "texture_export_words"))
    bake_seeds(os.path.join(out, "bake_reader"), os.path.join(out, "city_bake"))
    ground_seeds(source, os.path.join(out, "ground_folder"))
    title_map_seeds(source, os.path.join(out, "title_map"))
    land_use_seeds(os.path.join(out, "land_use"))
    city_txt_seeds(os.path.join(out, "city_txt"))
    tile_pack_seeds(os.path.join(out, "tile_pack_txt"))
    ground_look_seeds(os.path.join(out, "ground_look"))
    structure_library_seeds(os.path.join(out, "structure_library"))
    structures_txt_seeds(os.path.join(out, "structures_txt"))
    pipeline_list_seeds(os.path.join(out, "pipeline_list"))
    forest_cache_seeds(os.path.join(out, "forest_cache"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
