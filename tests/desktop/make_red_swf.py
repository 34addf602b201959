#!/usr/bin/env python3
"""Writes the test movie tests/data/red.swf: a 160 x 120 stage whose background is pure red and
which also fills the whole stage with a pure red rectangle, so that it shows red even where a page's
bgcolor parameter overrides the movie's own background colour (as the Flash player did)."""
import struct
import sys

WIDTH, HEIGHT = 160 * 20, 120 * 20  # twips
RED = bytes([0xFF, 0x00, 0x00])


class Bits:
    def __init__(self):
        self.bits = []

    def unsigned(self, value, count):
        self.bits += [(value >> (count - 1 - i)) & 1 for i in range(count)]

    def signed(self, value, count):
        self.unsigned(value & ((1 << count) - 1), count)

    def bytes(self):
        padded = self.bits + [0] * (-len(self.bits) % 8)
        return bytes(int("".join(map(str, padded[i:i + 8])), 2) for i in range(0, len(padded), 8))


def rect(xmin, xmax, ymin, ymax, nbits=16):
    b = Bits()
    b.unsigned(nbits, 5)
    for v in (xmin, xmax, ymin, ymax):
        b.signed(v, nbits)
    return b.bytes()


def tag(code, body):
    if len(body) < 63:
        return struct.pack("<H", (code << 6) | len(body)) + body
    return struct.pack("<HI", (code << 6) | 0x3F, len(body)) + body


def shape():
    b = Bits()
    b.unsigned(1, 4)  # fill index bits
    b.unsigned(0, 4)  # line index bits
    # style change: move to (0, 0) and use fill style 1 on the left of the edges
    b.unsigned(0, 1)
    b.unsigned(0b00101, 5)  # new styles, line, fill1, fill0, move
    b.unsigned(16, 5)
    b.signed(0, 16)
    b.signed(0, 16)
    b.unsigned(1, 1)  # fill style 1
    # four straight edges, each horizontal or vertical, with 16-bit deltas (14 + 2)
    for vertical, delta in ((False, WIDTH), (True, HEIGHT), (False, -WIDTH), (True, -HEIGHT)):
        b.unsigned(1, 1)  # edge
        b.unsigned(1, 1)  # straight
        b.unsigned(14, 4)
        b.unsigned(0, 1)  # not a general line
        b.unsigned(1 if vertical else 0, 1)
        b.signed(delta, 16)
    b.unsigned(0, 6)  # end of shape
    styles = bytes([1, 0x00]) + RED + bytes([0])  # one solid fill, no line style
    return struct.pack("<H", 1) + rect(0, WIDTH, 0, HEIGHT) + styles + b.bytes()


def movie():
    tags = tag(9, RED)  # SetBackgroundColor
    tags += tag(2, shape())  # DefineShape, character 1
    tags += tag(26, bytes([0x06]) + struct.pack("<HH", 1, 1) + bytes([0]))  # PlaceObject2, identity
    tags += tag(1, b"")  # ShowFrame
    tags += tag(0, b"")  # End
    body = rect(0, WIDTH, 0, HEIGHT) + struct.pack("<HH", 12 << 8, 1) + tags
    return b"FWS" + bytes([8]) + struct.pack("<I", 8 + len(body)) + body


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as out:
        out.write(movie())
