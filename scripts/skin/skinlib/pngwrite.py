"""PNG files as the program decodes them at every draw: 8-bit RGBA, every row with filter
None (the cheapest to undo), one IDAT, and no chunk besides IHDR, IDAT and IEND."""
import struct
import zlib


def _chunk(kind, payload):
    return struct.pack('>I', len(payload)) + kind + payload + struct.pack('>I', zlib.crc32(kind + payload) & 0xffffffff)


def png_rgba(raster):
    raw = bytearray()
    stride = raster.w * 4
    for y in range(raster.h):
        raw.append(0)
        raw += raster.data[y * stride:(y + 1) * stride]
    ihdr = struct.pack('>IIBBBBB', raster.w, raster.h, 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + _chunk(b'IHDR', ihdr) + _chunk(b'IDAT', zlib.compress(bytes(raw), 9))
            + _chunk(b'IEND', b''))
