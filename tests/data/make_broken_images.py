#!/usr/bin/env python3
"""Writes the broken image fixtures used by the codec tests (each test names the error it must give)."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def info(width, height, bits, compression=0, colors=0, size=40):
    return struct.pack("<IiiHHIIiiII", size, width, height, 1, bits, compression, 0, 0, 0, colors, 0)


def bmp(header, palette=b"", pixels=b"", offset=None):
    off = 14 + len(header) + len(palette) if offset is None else offset
    return b"BM" + struct.pack("<IHHI", off + len(pixels), 0, 0, off) + header + palette + pixels


def write(name, data):
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)


row24 = bytes(range(18)) + b"\0\0"  # one 6-pixel row padded to 20 bytes
gray = b"".join(bytes((i, i, i, 0)) for i in range(256))

write("bmp_empty.bmp", b"")
write("bmp_not_a_bitmap.bmp", b"GIF89a" + bytes(40))
write("bmp_truncated_pixels.bmp", bmp(info(6, 5, 24), pixels=row24 * 3 + row24[:7]))
write("bmp_too_many_pixels.bmp", bmp(info(20000, 20000, 24), pixels=row24))
write("bmp_unknown_header_size.bmp", bmp(struct.pack("<I", 20) + bytes(16), pixels=row24))
write("bmp_zero_width.bmp", bmp(info(0, 5, 24), pixels=row24 * 5))
write("bmp_negative_width.bmp", bmp(info(-6, 5, 24), pixels=row24 * 5))
write("bmp_height_int_min.bmp", bmp(info(6, -2**31, 24), pixels=row24 * 5))
write("bmp_two_bits.bmp", bmp(info(6, 5, 2), palette=gray[:16], pixels=bytes(20)))
write("bmp_bitfields_on_24_bits.bmp", bmp(info(6, 5, 24, compression=3) + bytes(12), pixels=row24 * 5))
write("bmp_mask_with_holes.bmp", bmp(info(6, 5, 16, compression=3) + struct.pack("<III", 0xF00F, 0x07E0, 0x1F),
                                     pixels=bytes(12 * 5)))
write("bmp_rle8_top_down.bmp", bmp(info(6, -5, 8, compression=1), palette=gray, pixels=bytes((0, 1))))
write("bmp_rle8_cut_in_run.bmp", bmp(info(6, 5, 8, compression=1), palette=gray, pixels=bytes((0, 5, 1, 2))))
write("bmp_palette_past_end.bmp", bmp(info(6, 5, 8, colors=256), palette=gray[:40]))
write("bmp_too_many_colours.bmp", bmp(info(6, 5, 4, colors=17), palette=gray[:68], pixels=bytes(20)))
write("bmp_offset_past_end.bmp", bmp(info(6, 5, 24), pixels=row24 * 5, offset=4000))
write("bmp_jpeg_compression.bmp", bmp(info(6, 5, 24, compression=4), pixels=row24 * 5))

# JPEG: a start-of-image marker and nothing more; a file that is no JPEG at all.
write("jpeg_only_soi.jpg", b"\xff\xd8")
write("jpeg_not_a_jpeg.jpg", b"BM this is no JPEG")

# Made once with ImageMagick and committed as they are:
#   jpeg_gray.jpg       convert -size 8x8 gradient:white-black -colorspace Gray -quality 90 jpeg_gray.jpg
#   jpeg_cmyk.jpg       convert -size 8x8 gradient:yellow-blue -colorspace CMYK jpeg_cmyk.jpg
#   jpeg_truncated.jpg  the first 400 bytes of convert -size 64x64 gradient:red-blue -quality 90 (64 x 64)
