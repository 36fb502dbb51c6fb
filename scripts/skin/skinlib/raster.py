"""A small RGBA raster and the conversions between it and cairo surfaces.

Pixels are kept as straight (non-premultiplied) RGBA bytes, row by row from the top.
"""
import cairo

KEY = (255, 0, 255)


class Raster:
    def __init__(self, w, h, data=None):
        self.w = w
        self.h = h
        self.data = bytearray(data) if data is not None else bytearray(w * h * 4)

    def get(self, x, y):
        i = (y * self.w + x) * 4
        d = self.data
        return d[i], d[i + 1], d[i + 2], d[i + 3]

    def put(self, x, y, rgba):
        i = (y * self.w + x) * 4
        self.data[i:i + 4] = bytes(rgba)

    def crop(self, x, y, w, h):
        out = Raster(w, h)
        for row in range(h):
            src = ((y + row) * self.w + x) * 4
            out.data[row * w * 4:(row + 1) * w * 4] = self.data[src:src + w * 4]
        return out

    def paste(self, other, x, y, key=False, alpha=False):
        """Copies other onto this raster: opaque, skipping exact key pixels, or blended by alpha."""
        for row in range(other.h):
            ty = y + row
            if ty < 0 or ty >= self.h:
                continue
            for col in range(other.w):
                tx = x + col
                if tx < 0 or tx >= self.w:
                    continue
                r, g, b, a = other.get(col, row)
                if key and (r, g, b) == KEY:
                    continue
                if alpha:
                    if a == 0:
                        continue
                    br, bg, bb, ba = self.get(tx, ty)
                    inv = 255 - a
                    self.put(tx, ty, ((r * a + br * inv + 127) // 255, (g * a + bg * inv + 127) // 255,
                                      (b * a + bb * inv + 127) // 255, max(ba, a)))
                else:
                    self.put(tx, ty, (r, g, b, 255))

    def scaled(self, w, h):
        """Nearest-neighbour scaling, for the documentation sheets only."""
        out = Raster(w, h)
        for y in range(h):
            sy = y * self.h // h
            for x in range(w):
                sx = x * self.w // w
                i = (sy * self.w + sx) * 4
                o = (y * w + x) * 4
                out.data[o:o + 4] = self.data[i:i + 4]
        return out


def from_surface(surface):
    """Reads a cairo ARGB32 surface into a straight-alpha Raster."""
    surface.flush()
    w, h, stride = surface.get_width(), surface.get_height(), surface.get_stride()
    src = bytes(surface.get_data())
    out = Raster(w, h)
    d = out.data
    for y in range(h):
        for x in range(w):
            i = y * stride + x * 4
            b, g, r, a = src[i], src[i + 1], src[i + 2], src[i + 3]
            if a not in (0, 255):
                r = min(255, (r * 255 + a // 2) // a)
                g = min(255, (g * 255 + a // 2) // a)
                b = min(255, (b * 255 + a // 2) // a)
            elif a == 0:
                r = g = b = 0
            o = (y * w + x) * 4
            d[o] = r
            d[o + 1] = g
            d[o + 2] = b
            d[o + 3] = a
    return out


def to_surface(raster):
    """Writes a straight-alpha Raster into a new cairo ARGB32 surface."""
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, raster.w, raster.h)
    stride = surface.get_stride()
    buf = bytearray(stride * raster.h)
    for y in range(raster.h):
        for x in range(raster.w):
            r, g, b, a = raster.get(x, y)
            i = y * stride + x * 4
            buf[i] = (b * a + 127) // 255
            buf[i + 1] = (g * a + 127) // 255
            buf[i + 2] = (r * a + 127) // 255
            buf[i + 3] = a
    surface.get_data()[:] = bytes(buf)
    surface.mark_dirty()
    return surface


def new_context(w, h):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    ctx = cairo.Context(surface)
    ctx.set_antialias(cairo.ANTIALIAS_GRAY)
    return surface, ctx


def render(w, h, draw, under=None):
    """Draws with cairo on a transparent surface, or over an opaque raster 'under'."""
    surface, ctx = new_context(w, h)
    if under is not None:
        ctx.set_source_surface(to_surface(under), 0, 0)
        ctx.paint()
    draw(ctx)
    return from_surface(surface)


def render_keyed(w, h, draw, under):
    """Draws a keyed bitmap: the art is rendered over the raster it will be shown on, so that
    anti-aliased edges blend towards that raster, and exactly the pixels the art does not touch
    become the key colour."""
    shown = render(w, h, draw, under)
    coverage = render(w, h, draw)
    out = Raster(w, h)
    for i in range(0, w * h * 4, 4):
        if coverage.data[i + 3] == 0:
            out.data[i:i + 4] = bytes((*KEY, 255))
        else:
            out.data[i:i + 3] = shown.data[i:i + 3]
            out.data[i + 3] = 255
    return out


def render_opaque(w, h, draw, under):
    return flatten(render(w, h, draw, under))


def flatten(raster):
    out = Raster(raster.w, raster.h, raster.data)
    for i in range(3, len(out.data), 4):
        out.data[i] = 255
    return out


def solid(w, h, rgb):
    out = Raster(w, h)
    px = bytes((*rgb, 255))
    out.data[:] = px * (w * h)
    return out
