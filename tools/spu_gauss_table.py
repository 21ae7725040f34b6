#!/usr/bin/env python3
"""Writes the sound unit's Gaussian interpolation table as a C++ source.

  spu_gauss_table.py TABLE.txt OUT.cpp

TABLE.txt holds the 512 published weights in index order, comma-separated, with '#'
comment lines. The output is src/console/spu_gauss_table.cpp, kept in the repository.
"""
import sys


def read_weights(path):
    weights = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            weights += [int(v) for v in line.split(",") if v.strip()]
    if len(weights) != 512:
        sys.exit(f"{path}: expected 512 weights, found {len(weights)}")
    if any(w < -32768 or w > 32767 for w in weights):
        sys.exit(f"{path}: a weight does not fit 16 bits")
    return weights


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    weights = read_weights(sys.argv[1])
    rows = []
    for i in range(0, 512, 8):
        rows.append("    " + ", ".join(str(w) for w in weights[i:i + 8]) + ",")
    text = (
        "// Written by tools/spu_gauss_table.py from the published weight table; do not edit.\n"
        "#include \"console/spu_tables.h\"\n\n"
        "namespace qv {\n\n"
        "const int16_t spuGaussTable[512] = {\n" + "\n".join(rows) + "\n};\n\n"
        "} // namespace qv\n")
    with open(sys.argv[2], "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    main()
