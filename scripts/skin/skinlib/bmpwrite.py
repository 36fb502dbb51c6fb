"""Windows bitmap files in the three forms the skin uses: 24-bit, 8-bit with a palette and
32-bit with alpha. Rows are stored bottom-up and padded to four bytes, as LoadBitmap expects."""
import struct

from .raster import KEY


def _file(width, height, bits, palette, pixel_rows):
    row_bytes = (width * bits + 31) // 32 * 4
    body = bytearray()
    for row in reversed(pixel_rows):
        body += row
        body += bytes(row_bytes - len(row))
    colours = len(palette) // 4
    offset = 14 + 40 + len(palette)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 0, len(body), 2835, 2835, colours, colours)
    header = struct.pack('<2sIHHI', b'BM', offset + len(body), 0, 0, offset)
    return header + info + bytes(palette) + bytes(body)


def bmp24(raster):
    rows = []
    for y in range(raster.h):
        row = bytearray()
        for x in range(raster.w):
            r, g, b, _ = raster.get(x, y)
            row += bytes((b, g, r))
        rows.append(row)
    return _file(raster.w, raster.h, 24, b'', rows)


def bmp32(raster):
    """32-bit with per-pixel alpha; colours premultiplied by alpha, as AlphaBlend with
    AC_SRC_ALPHA takes them."""
    rows = []
    for y in range(raster.h):
        row = bytearray()
        for x in range(raster.w):
            r, g, b, a = raster.get(x, y)
            row += bytes(((b * a + 127) // 255, (g * a + 127) // 255, (r * a + 127) // 255, a))
        rows.append(row)
    return _file(raster.w, raster.h, 32, b'', rows)


def bmp8(raster):
    """8-bit palette image; the key colour, when present, is palette entry 0."""
    colours = []
    index = {}
    has_key = any(raster.get(x, y)[:3] == KEY for y in range(raster.h) for x in range(raster.w))
    if has_key:
        index[KEY] = 0
        colours.append(KEY)
    for y in range(raster.h):
        for x in range(raster.w):
            c = raster.get(x, y)[:3]
            if c not in index:
                index[c] = len(colours)
                colours.append(c)
    if len(colours) > 256:
        raise ValueError('8-bit image has %d colours' % len(colours))
    palette = bytearray()
    for r, g, b in colours:
        palette += bytes((b, g, r, 0))
    rows = [bytearray(index[raster.get(x, y)[:3]] for x in range(raster.w)) for y in range(raster.h)]
    return _file(raster.w, raster.h, 8, palette, rows)
