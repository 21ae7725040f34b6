#!/usr/bin/env python3
"""Writes tiny AV1 films in IVF files for the movie tests, bit by bit, with no encoder.

  av1_fixture.py OUT.ivf FRAMES [--depth 8|10] [--layout 420|444]

Every frame is an 8 x 8 key frame of one 8 x 8 block that carries no residual, so its
picture is whatever the intra prediction makes from nothing: luma is the middle value
(128, or 512 at 10 bits) and both chroma planes are the middle value, one below it or one
above it as frame n % 3 is 0, 1 or 2 (the chroma mode is DC, vertical or horizontal, which
predict from the missing edges' set values). A temporal unit is a temporal delimiter, a
sequence header and a frame OBU.

The tile's symbols are written by an arithmetic coder that is the exact inverse of the
decoder's: each symbol narrows the interval [low, low + range) the decoder's value must fall
in, and the bytes written put it in the middle of the last interval.
"""
import struct
import sys

SIZE = 8

# Default distributions of the symbols a skipped intra block reads, as cumulative counts
# out of 32768 (the probability that the symbol is at most i).
PARTITION_8X8_CTX0 = [19132, 25510, 30392, 32768]
SKIP_CTX0 = [31671, 32768]
KF_Y_MODE_DC_DC = [15588, 17027, 19338, 20218, 20682, 21110, 21825, 23244, 24189, 28165, 29093, 30466, 32768]
UV_MODE_CFL_ALLOWED_DC = [10407, 11208, 12900, 13181, 13823, 14175, 14899, 15656, 15986, 20086, 20995, 22455,
                          24212, 32768]
ANGLE_DELTA = {1: [2180, 5032, 7567, 22776, 26989, 30217, 32768],   # vertical
               2: [2301, 5608, 8801, 23487, 26974, 30330, 32768]}   # horizontal
ANGLE_DELTA_ZERO = 3

OBU_SEQUENCE_HEADER = 1
OBU_TEMPORAL_DELIMITER = 2
OBU_FRAME = 6


class BitWriter:
    def __init__(self):
        self.bits = []

    def put(self, value, count):
        for i in range(count - 1, -1, -1):
            self.bits.append((value >> i) & 1)

    def trailing(self):
        self.bits.append(1)
        self.align()

    def align(self):
        while len(self.bits) % 8:
            self.bits.append(0)

    def data(self):
        out = bytearray()
        for i in range(0, len(self.bits), 8):
            byte = 0
            for b in self.bits[i:i + 8]:
                byte = (byte << 1) | b
            out.append(byte)
        return bytes(out)


class SymbolWriter:
    """The inverse of the tile decoder's symbol reader (15-bit range, 6-bit probability shift,
    a least probability of 4 per remaining symbol)."""

    def __init__(self):
        self.low = 0
        self.range = 1 << 15
        self.scale = 15

    def edge(self, cdf, s):
        if s < 0:
            return self.range
        n = len(cdf)
        f = 32768 - cdf[s]
        return (((self.range >> 8) * (f >> 6)) >> 1) + 4 * (n - s - 1)

    def put(self, cdf, s):
        below, above = self.edge(cdf, s), self.edge(cdf, s - 1)
        self.low += below
        self.range = above - below
        shift = 15 - (self.range.bit_length() - 1)
        self.range <<= shift
        self.low <<= shift
        self.scale += shift

    def data(self):
        length = (self.scale + 7) // 8
        extra = length * 8 - self.scale
        value = (self.low + self.range // 2) << extra
        return (((1 << (length * 8)) - 1) ^ value).to_bytes(length, "big")


def leb128(n):
    out = bytearray()
    while True:
        byte = n & 0x7F
        n >>= 7
        out.append(byte | (0x80 if n else 0))
        if not n:
            return bytes(out)


def obu(kind, payload):
    return bytes([(kind << 3) | 0x02]) + leb128(len(payload)) + payload


def sequence_header(depth, layout):
    w = BitWriter()
    w.put(1 if layout == "444" else 0, 3)  # profile
    w.put(0, 1)   # still picture
    w.put(0, 1)   # reduced still picture header
    w.put(0, 1)   # timing info
    w.put(0, 1)   # initial display delay
    w.put(0, 5)   # one operating point
    w.put(0, 12)  # its idc
    w.put(0, 5)   # level 2.0
    w.put(3, 4)   # frame width bits - 1
    w.put(3, 4)   # frame height bits - 1
    w.put(SIZE - 1, 4)
    w.put(SIZE - 1, 4)
    w.put(0, 1)   # frame ids
    w.put(0, 1)   # 128 x 128 superblocks
    w.put(0, 1)   # filter intra
    w.put(0, 1)   # intra edge filter
    w.put(0, 1)   # inter-intra compound
    w.put(0, 1)   # masked compound
    w.put(0, 1)   # warped motion
    w.put(0, 1)   # dual filter
    w.put(0, 1)   # order hint
    w.put(0, 1)   # choose screen content tools
    w.put(0, 1)   # screen content tools off
    w.put(0, 1)   # superres
    w.put(0, 1)   # cdef
    w.put(0, 1)   # loop restoration
    w.put(1 if depth == 10 else 0, 1)  # high bit depth
    if layout != "444":
        w.put(0, 1)  # not monochrome
    w.put(0, 1)   # no colour description
    w.put(0, 1)   # limited range
    if layout == "420":
        w.put(0, 2)  # chroma sample position unknown
    w.put(0, 1)   # no separate chroma delta q
    w.put(0, 1)   # film grain
    w.trailing()
    return obu(OBU_SEQUENCE_HEADER, w.data())


def tile(chroma_mode):
    s = SymbolWriter()
    s.put(PARTITION_8X8_CTX0, 0)      # the block is the whole 8 x 8
    s.put(SKIP_CTX0, 1)               # no residual
    s.put(KF_Y_MODE_DC_DC, 0)         # luma DC
    s.put(UV_MODE_CFL_ALLOWED_DC, chroma_mode)
    if chroma_mode in ANGLE_DELTA:
        s.put(ANGLE_DELTA[chroma_mode], ANGLE_DELTA_ZERO)
    return s.data()


def frame(chroma_mode):
    w = BitWriter()
    w.put(0, 1)   # not an existing frame
    w.put(0, 2)   # key frame
    w.put(1, 1)   # shown
    w.put(1, 1)   # no probability updates
    w.put(0, 1)   # no frame size override
    w.put(0, 1)   # render size is the frame size
    w.put(1, 1)   # uniform tile spacing (one tile)
    w.put(100, 8)  # base q index: not lossless
    w.put(0, 1)   # no luma DC delta
    w.put(0, 1)   # no chroma DC delta
    w.put(0, 1)   # no chroma AC delta
    w.put(0, 1)   # no quantiser matrix
    w.put(0, 1)   # no segmentation
    w.put(0, 1)   # no delta q
    w.put(0, 6)   # loop filter level 0
    w.put(0, 6)   # loop filter level 1
    w.put(0, 3)   # sharpness
    w.put(0, 1)   # no loop filter deltas
    w.put(0, 1)   # largest transform
    w.put(0, 1)   # full transform set
    w.align()
    return obu(OBU_FRAME, w.data() + tile(chroma_mode))


CHROMA_MODES = [0, 1, 2]  # DC, vertical, horizontal


def temporal_unit(n, depth, layout):
    return obu(OBU_TEMPORAL_DELIMITER, b"") + sequence_header(depth, layout) + frame(CHROMA_MODES[n % 3])


def ivf(frames):
    header = struct.pack("<HHHHIII", 0, 32, SIZE, SIZE, 30, 1, len(frames))
    out = bytearray(b"DKIF" + header[:4] + b"AV01" + header[4:] + bytes(4))
    for n, data in enumerate(frames):
        out += struct.pack("<IQ", len(data), n) + data
    return bytes(out)


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    path, count = argv[1], int(argv[2])
    depth, layout = 8, "420"
    rest = argv[3:]
    while rest:
        if rest[0] == "--depth":
            depth = int(rest[1])
        elif rest[0] == "--layout":
            layout = rest[1]
        else:
            print("unknown option " + rest[0], file=sys.stderr)
            return 2
        rest = rest[2:]
    with open(path, "wb") as f:
        f.write(ivf([temporal_unit(n, depth, layout) for n in range(count)]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
