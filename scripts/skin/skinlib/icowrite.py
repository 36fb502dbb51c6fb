"""Icon files holding one PNG-compressed image per size."""
import struct

from .pngwrite import png_rgba


def ico(rasters):
    images = [png_rgba(r) for r in rasters]
    out = bytearray(struct.pack('<HHH', 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for raster, data in zip(rasters, images):
        out += struct.pack('<BBBBHHII', raster.w % 256, raster.h % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for data in images:
        out += data
    return bytes(out)
