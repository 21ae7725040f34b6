#!/usr/bin/env python3
"""Makes a test disc: a raw image of 2352-byte sectors with its cue sheet.

  make_disc.py [options] FOLDER OUT

The files of FOLDER become an ISO 9660 file system (made by genisoimage, or xorriso
when genisoimage is missing). Its 2048-byte sectors are wrapped into raw Mode 2 Form 1
sectors (sync, BCD header, subheader; EDC and ECC left zero, nothing reads them) and
written to OUT.bin; OUT.cue names it and every audio track's file.

  --mode1            wrap the data sectors as Mode 1 instead
  --region NAME      write the licence text of america, europe or japan into sector 4
  --audio SPEC       add a CD-DA track of SECTORS sectors in its own file OUT_NN.bin;
                     SPEC is SECTORS, SECTORS:index0 (a 2-second INDEX 00 part in the
                     file) or SECTORS:pregap (a 2-second PREGAP); may be repeated
  --audio-file PATH  add a CD-DA track whose samples are PATH's bytes (16-bit little-endian
                     stereo pairs), padded with silence to whole sectors; may be repeated,
                     and these tracks follow the --audio ones
  --xa NAME=PATH     put the interleaved XA file PATH on the disc as the file NAME: PATH holds
                     Mode 2 Form 2 sectors of 2336 bytes (subheader, data and EDC, as they
                     follow the sector header), each written as one raw sector; the file's
                     directory entry gives 2048 bytes for each; may be repeated
  --truncate N       keep only the first N sectors of OUT.bin (an incomplete image)
  --iso              also keep the 2048-byte image as OUT.iso

Audio sample k of track t (k counts pairs from the track's INDEX 01) is left =
(k + 1000 t) mod 32768 and right = -left, both 16-bit little-endian.
"""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile

RAW = 2352
USER = 2048
FORM2 = 2336
GAP = 150  # two seconds of sectors
LICENCE = {
    "america": b"          Licensed  by          Sony Computer Entertainment Amer  ica ",
    "europe": b"          Licensed  by          Sony Computer Entertainment Euro pe   ",
    "japan": b"          Licensed  by          Sony Computer Entertainment Inc.",
}


def bcd(value):
    return (value // 10) << 4 | value % 10


def msf(sector):
    absolute = sector + 150
    return bytes([bcd(absolute // 4500), bcd(absolute // 75 % 60), bcd(absolute % 75)])


def wrap(user, sector, mode1):
    sync = b"\x00" + b"\xff" * 10 + b"\x00"
    if mode1:
        body = sync + msf(sector) + b"\x01" + user
    else:
        subheader = bytes([0, 0, 0x08, 0]) * 2
        body = sync + msf(sector) + b"\x02" + subheader + user
    return body + bytes(RAW - len(body))


def wrap_form2(body, sector):
    sync = b"\x00" + b"\xff" * 10 + b"\x00"
    return sync + msf(sector) + b"\x02" + body


def read_xa(spec):
    name, _, path = spec.partition("=")
    if not name or not path:
        sys.exit("make_disc: --xa takes NAME=PATH")
    with open(path, "rb") as f:
        data = f.read()
    if not data or len(data) % FORM2:
        sys.exit("make_disc: %s is not whole %d-byte sectors" % (path, FORM2))
    return name.upper(), [data[i:i + FORM2] for i in range(0, len(data), FORM2)]


def root_extents(image):
    """The root directory's files: upper-case name without version -> first sector."""
    pvd = image[16 * USER:17 * USER]
    root = pvd[156:156 + 34]
    first = struct.unpack_from("<I", root, 2)[0]
    size = struct.unpack_from("<I", root, 10)[0]
    extents = {}
    for sector in range(first, first + (size + USER - 1) // USER):
        block = image[sector * USER:(sector + 1) * USER]
        at = 0
        while at < USER and block[at]:
            length = block[at]
            name = block[at + 33:at + 33 + block[at + 32]].decode("ascii", "replace")
            extents[name.split(";")[0].upper()] = struct.unpack_from("<I", block, at + 2)[0]
            at += length
    return extents


def make_iso(folder, iso):
    for tool, args in (("genisoimage", []), ("xorriso", ["-as", "mkisofs"])):
        if shutil.which(tool):
            command = [tool] + args + ["-quiet", "-iso-level", "1", "-sysid", "PLAYSTATION",
                                       "-V", "QVTEST", "-o", iso, folder]
            subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
            return
    sys.exit("make_disc: neither genisoimage nor xorriso is installed")


def audio_sector(track, first_pair):
    out = bytearray()
    for k in range(first_pair, first_pair + RAW // 4):
        left = (k + 1000 * track) % 32768
        out += struct.pack("<hh", left, -left)
    return bytes(out)


def cue_time(sectors):
    return "%02d:%02d:%02d" % (sectors // 4500, sectors // 75 % 60, sectors % 75)


def main():
    parser = argparse.ArgumentParser(description="Makes a raw test disc with its cue sheet.")
    parser.add_argument("folder")
    parser.add_argument("out")
    parser.add_argument("--mode1", action="store_true")
    parser.add_argument("--region", choices=sorted(LICENCE))
    parser.add_argument("--audio", action="append", default=[])
    parser.add_argument("--audio-file", action="append", default=[])
    parser.add_argument("--xa", action="append", default=[])
    parser.add_argument("--truncate", type=int)
    parser.add_argument("--iso", action="store_true")
    options = parser.parse_args()

    streams = [read_xa(spec) for spec in options.xa]
    with tempfile.TemporaryDirectory() as work:
        folder = options.folder
        if streams:
            # Each XA file is laid out by the file system maker as a placeholder of its size.
            folder = os.path.join(work, "files")
            shutil.copytree(options.folder, folder)
            for name, sectors in streams:
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(bytes(USER * len(sectors)))
        iso = os.path.join(work, "image.iso")
        make_iso(folder, iso)
        with open(iso, "rb") as f:
            image = bytearray(f.read())
    form2 = {}
    extents = root_extents(image) if streams else {}
    for name, sectors in streams:
        for i, body in enumerate(sectors):
            form2[extents[name] + i] = body
    if options.region:
        text = LICENCE[options.region]
        image[4 * USER:4 * USER + len(text)] = text
    if options.iso:
        with open(options.out + ".iso", "wb") as f:
            f.write(image)

    count = len(image) // USER
    if options.truncate is not None:
        count = min(count, options.truncate)
    base = os.path.basename(options.out)
    with open(options.out + ".bin", "wb") as f:
        for sector in range(count):
            if sector in form2:
                f.write(wrap_form2(form2[sector], sector))
            else:
                f.write(wrap(bytes(image[sector * USER:(sector + 1) * USER]), sector, options.mode1))
    kind = "MODE1/2352" if options.mode1 else "MODE2/2352"
    cue = ['FILE "%s.bin" BINARY' % base, "  TRACK 01 " + kind, "    INDEX 01 00:00:00"]

    for number, spec in enumerate(options.audio, start=2):
        sectors, _, gap = spec.partition(":")
        sectors = int(sectors)
        name = "%s_%02d.bin" % (base, number)
        with open(os.path.join(os.path.dirname(options.out) or ".", name), "wb") as f:
            if gap == "index0":
                f.write(bytes(RAW * GAP))
            for sector in range(sectors):
                f.write(audio_sector(number, sector * (RAW // 4)))
        cue += ['FILE "%s" BINARY' % name, "  TRACK %02d AUDIO" % number]
        if gap == "index0":
            cue += ["    INDEX 00 00:00:00", "    INDEX 01 " + cue_time(GAP)]
        elif gap == "pregap":
            cue += ["    PREGAP " + cue_time(GAP), "    INDEX 01 00:00:00"]
        else:
            cue += ["    INDEX 01 00:00:00"]
    for number, path in enumerate(options.audio_file, start=2 + len(options.audio)):
        with open(path, "rb") as f:
            samples = f.read()
        samples += bytes(-len(samples) % RAW)
        name = "%s_%02d.bin" % (base, number)
        with open(os.path.join(os.path.dirname(options.out) or ".", name), "wb") as f:
            f.write(samples)
        cue += ['FILE "%s" BINARY' % name, "  TRACK %02d AUDIO" % number, "    INDEX 01 00:00:00"]
    with open(options.out + ".cue", "w", newline="\r\n") as f:
        f.write("\n".join(cue) + "\n")


if __name__ == "__main__":
    main()
