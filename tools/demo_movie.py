#!/usr/bin/env python3
"""Writes the demo title's movie pack: a modern film in place of its intro movie.

  demo_movie.py PRINTS FOLDER    FOLDER/intro.movie from PRINTS (qv_media prints)

A movie pack is a ZIP archive holding movie.txt, the manifest, and the film as AV1 video in an
IVF file, stored so that the player reads its frames in place. The manifest lists one film
frame a console frame of the intro, each by the fingerprint the console's picture decoder
takes of that frame's words (PRINTS: a "source W H" line, the console pictures' size, then
"frame N PRINT" lines). The film is made here, frame by
frame, by tools/av1_fixture.py: grey key frames of 8 x 8 texels whose chroma steps one level
frame by frame, so that a shown film frame tells itself from the console's picture.
"""
import os
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import av1_fixture  # noqa: E402

# The rate the intro shows its pictures at: a frame every four vertical blanks
# (tests/guest/demo/movie.c).
RATE = "15"
DEPTH = 8
VIDEO = "intro.ivf"


def read_prints(path):
    """The console pictures' size and the frames' fingerprints."""
    with open(path) as f:
        lines = [line.split() for line in f]
    if not lines or len(lines[0]) != 3 or lines[0][0] != "source":
        raise SystemExit(path + ": names no source size")
    source = (int(lines[0][1]), int(lines[0][2]))
    prints = []
    for words in lines[1:]:
        if len(words) != 3 or words[0] != "frame" or int(words[1]) != len(prints):
            raise SystemExit(path + ": not a list of frame fingerprints")
        prints.append(words[2])
    if not prints:
        raise SystemExit(path + ": lists no frames")
    return source, prints


def manifest(source, prints):
    lines = ["movie 1", "stream intro", "source %d %d" % source,
             "size %d %d" % (av1_fixture.SIZE, av1_fixture.SIZE), "rate " + RATE, "colour bt709 limited",
             "depth %d" % DEPTH, "video %s av1" % VIDEO, "frames %d" % len(prints),
             "keys " + " ".join(str(n) for n in range(len(prints)))]
    lines += ["frame %d %s" % (n, p) for n, p in enumerate(prints)]
    return "\n".join(lines) + "\n"


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    source, prints = read_prints(argv[1])
    film = av1_fixture.ivf([av1_fixture.temporal_unit(n, DEPTH, "420") for n in range(len(prints))])
    os.makedirs(argv[2], exist_ok=True)
    with zipfile.ZipFile(os.path.join(argv[2], "intro.movie"), "w", zipfile.ZIP_STORED) as pack:
        pack.writestr("movie.txt", manifest(source, prints))
        pack.writestr(VIDEO, film)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
