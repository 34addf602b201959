#!/usr/bin/env python3
"""Writes the seed corpus of bmp_reader_fuzzer: small BMP files of every layout the reader knows."""
import os
import struct
import sys

W, H = 7, 5
out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus", "bmp_reader_fuzzer")


def stride(bits, w=W):
    return (w * bits + 31) // 32 * 4


def rows(bits):
    data = b""
    for y in range(H):
        row = bytearray(stride(bits))
        for x in range(W):
            v = (x * 3 + y * 5) & 0xFF
            if bits == 24:
                row[3 * x:3 * x + 3] = bytes((v, 255 - v, x * 30))
            elif bits == 32:
                row[4 * x:4 * x + 4] = bytes((v, 255 - v, x * 30, 0))
            elif bits == 16:
                row[2 * x:2 * x + 2] = struct.pack("<H", (v * 131) & 0x7FFF)
            elif bits == 8:
                row[x] = v
            elif bits == 4:
                row[x // 2] |= (v & 15) << (0 if x & 1 else 4)
            elif bits == 1:
                row[x // 8] |= (v & 1) << (7 - x % 8)
        data += bytes(row)
    return data


def info(bits, compression=0, height=H, colors=0, size=40, masks=None, image=0):
    head = struct.pack("<IiiHHIIiiII", size, W, height, 1, bits, compression, image, 2835, 2835, colors, 0)
    if size > 40:
        extra = struct.pack("<IIII", *(masks or (0, 0, 0, 0)))
        head += extra[: size - 40] + bytes(max(0, size - 40 - len(extra)))
    return head


def palette(bits, core=False):
    n = 1 << bits
    entry = "<BBB" if core else "<BBBB"
    return b"".join(struct.pack(entry, *((i * 37) & 255, (i * 91) & 255, (i * 13) & 255)[: 3] + (() if core else (0,)))
                    for i in range(n))


def bmp(name, header, pal, pixels):
    off = 14 + len(header) + len(pal)
    data = b"BM" + struct.pack("<IHHI", off + len(pixels), 0, 0, off) + header + pal + pixels
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


os.makedirs(out, exist_ok=True)
for bits in (1, 4, 8):
    bmp(f"rgb{bits}.bmp", info(bits), palette(bits), rows(bits))
for bits in (16, 24, 32):
    bmp(f"rgb{bits}.bmp", info(bits), b"", rows(bits))
bmp("topdown24.bmp", info(24, height=-H), b"", rows(24))
bmp("core8.bmp", struct.pack("<IHHHH", 12, W, H, 1, 8), palette(8, core=True), rows(8))
bmp("core24.bmp", struct.pack("<IHHHH", 12, W, H, 1, 24), b"", rows(24))
bmp("bitfields565.bmp", info(16, 3) + struct.pack("<III", 0xF800, 0x07E0, 0x001F), b"", rows(16))
bmp("v5_bitfields32.bmp", info(32, 3, size=124, masks=(0xFF0000, 0xFF00, 0xFF, 0xFF000000)), b"", rows(32))
bmp("v4_8.bmp", info(8, size=108, colors=16), palette(4), rows(8))
rle8 = bytes((3, 9, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 1, 1, 2, 7, 0, 1))
bmp("rle8.bmp", info(8, 1, image=len(rle8)), palette(8), rle8)
rle4 = bytes((5, 0x12, 0, 3, 0x34, 0x50, 0, 0, 0, 2, 2, 1, 3, 0xAB, 0, 1))
bmp("rle4.bmp", info(4, 2, image=len(rle4)), palette(4), rle4)
