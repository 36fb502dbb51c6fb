"""The images of the channels, options and scan dialogs."""
from . import theme as T
from .draw import circle, rgb, rounded, vgradient
from .glyphs import chevron_left, cross, play, radio, star
from .mainart import title_button
from .raster import render, render_keyed, render_opaque, solid

HIGHLIGHT_FLAT = T.ACCENT          # the highlight bar's colour behind the icons


def highlight_bar(w, h):
    def draw(ctx):
        ctx.set_source(vgradient(0, h, [(0.0, T.ACCENT_LIGHT), (3.0 / h, HIGHLIGHT_FLAT),
                                        (1.0 - 4.0 / h, HIGHLIGHT_FLAT), (1.0, T.ACCENT_DARK)]))
        ctx.rectangle(0, 0, w, h)
        ctx.fill()
    return render_keyed(w, h, draw, solid(w, h, T.BLACK))


def row_icon(kind, highlighted):
    """40x40 row icons: radio, radio with a star (bound to a preset), play (the current channel)."""
    body = T.WHITE if highlighted else (205, 210, 216)
    detail = HIGHLIGHT_FLAT if highlighted else T.BLACK
    mark = T.WHITE if highlighted else T.ACCENT_LIGHT

    def draw(ctx):
        if kind == 'play':
            rgb(ctx, mark)
            ctx.set_line_width(2.0)
            circle(ctx, 20, 20, 14)
            ctx.stroke()
            play(ctx, 21.5, 20, 14, mark)
            return
        radio(ctx, 4, 14, 32, 21, body, detail, hole=body)
        if kind == 'star':
            rgb(ctx, detail)
            circle(ctx, 32, 11, 7.6)
            ctx.fill()
            star(ctx, 32, 11.4, 6.6, mark)
    under = solid(40, 40, HIGHLIGHT_FLAT if highlighted else T.BLACK)
    return render_keyed(40, 40, draw, under)


def scroll_track():
    def draw(ctx):
        rgb(ctx, (34, 37, 42))
        rounded(ctx, 0.5, 0.5, 6, 312, 3)
        ctx.fill()
        rgb(ctx, (58, 62, 69))
        ctx.set_line_width(1.0)
        rounded(ctx, 0.5, 0.5, 6, 312, 3)
        ctx.stroke()
    return render_opaque(7, 313, draw, solid(7, 313, T.BLACK))


def scroll_thumb():
    out = solid(4, 1, (150, 156, 165))
    out.put(0, 0, (110, 116, 124, 255))
    out.put(3, 0, (110, 116, 124, 255))
    return out


def delete_button(pressed):
    """53x49, real alpha: a grey key with a cross, its shadow and rounded corners translucent."""
    def draw(ctx):
        rgb(ctx, (0, 0, 0), 0.45)
        rounded(ctx, 5, 7, 43, 37, 8)
        ctx.fill()
        if pressed:
            ctx.set_source(vgradient(5, 42, [(0.0, T.ACCENT_LIGHT), (1.0, T.ACCENT_DARK)]))
        else:
            ctx.set_source(vgradient(5, 42, [(0.0, (150, 155, 163)), (1.0, (96, 101, 109))]))
        rounded(ctx, 5, 5, 43, 37, 8)
        ctx.fill()
        ctx.set_line_width(1.0)
        rgb(ctx, (255, 255, 255), 0.35)
        rounded(ctx, 5.5, 5.5, 42, 36, 7.5)
        ctx.stroke()
        cross(ctx, 26.5, 23.5, 12, 3.2, T.WHITE)
    return render(53, 49, draw)


def back_button(pressed):
    return title_button(pressed, lambda ctx: chevron_left(ctx, 27, 18.5, 16, 3.2, T.WHITE if pressed else T.GLYPH))


def dropdown_box(w):
    h = 33

    def draw(ctx):
        ctx.set_source(vgradient(0, h, [(0.0, (40, 44, 50)), (1.0, T.FIELD)]))
        rounded(ctx, 0.5, 0.5, w - 1, h - 1, 5)
        ctx.fill()
        rgb(ctx, T.FIELD_EDGE)
        ctx.set_line_width(1.0)
        rounded(ctx, 0.5, 0.5, w - 1, h - 1, 5)
        ctx.stroke()
        # the corner mark: a small down-pointing triangle at the right
        rgb(ctx, T.ACCENT_LIGHT)
        cx = w - 13
        ctx.move_to(cx - 5, 14)
        ctx.line_to(cx + 5, 14)
        ctx.line_to(cx, 20)
        ctx.close_path()
        ctx.fill()
    return render_keyed(w, h, draw, solid(w, h, T.BLACK))


def switch_key(selected):
    """61x36: grey when not selected, blue when selected; the program writes ON/OFF on it in black."""
    def draw(ctx):
        if selected:
            ctx.set_source(vgradient(1, 34, [(0.0, (120, 190, 245)), (1.0, (40, 140, 220))]))
        else:
            ctx.set_source(vgradient(1, 34, [(0.0, (200, 204, 210)), (1.0, (150, 155, 162))]))
        rounded(ctx, 1, 1, 59, 33, 6)
        ctx.fill()
        rgb(ctx, (255, 255, 255), 0.5)
        ctx.set_line_width(1.0)
        rounded(ctx, 1.5, 1.5, 58, 32, 5.5)
        ctx.stroke()
    return render_keyed(61, 36, draw, solid(61, 36, T.BLACK))


def list_row(w, h, highlighted):
    def draw(ctx):
        if highlighted:
            ctx.set_source(vgradient(0, h, [(0.0, T.ACCENT_LIGHT), (0.15, T.ACCENT), (1.0, T.ACCENT_DARK)]))
        else:
            ctx.set_source(vgradient(0, h, [(0.0, (56, 60, 67)), (1.0, (42, 45, 51))]))
        ctx.rectangle(0, 0, w, h)
        ctx.fill()
        rgb(ctx, T.FIELD_EDGE)
        ctx.rectangle(0, 0, 1, h)
        ctx.rectangle(w - 1, 0, 1, h)
        ctx.fill()
        rgb(ctx, (30, 32, 36))
        ctx.rectangle(1, h - 1, w - 2, 1)
        ctx.fill()
    return render(w, h, draw)


def list_top(w):
    return render(w, 1, lambda ctx: (rgb(ctx, T.FIELD_EDGE), ctx.rectangle(0, 0, w, 1), ctx.fill()))


def list_bottom(w):
    """The closing edge of a drop-down list: rounded lower corners and a soft shadow below."""
    def draw(ctx):
        for i, a in enumerate((0.45, 0.3, 0.18, 0.08)):
            rgb(ctx, (0, 0, 0), a)
            rounded(ctx, 1 + i * 0.5, 0, w - 2 - i, 4 + i + 1, 4)
            ctx.fill()
        ctx.save()
        ctx.rectangle(0, 0, w, 5)
        ctx.clip()
        rgb(ctx, (42, 45, 51))
        rounded(ctx, 0, -6, w, 10, 4)
        ctx.fill()
        rgb(ctx, T.FIELD_EDGE)
        ctx.set_line_width(1.0)
        rounded(ctx, 0.5, -6, w - 1, 10.5, 4)
        ctx.stroke()
        ctx.restore()
    return render(w, 8, draw)


def scan_picture(lit):
    """162x128: the radio above a row of progress dots, 'lit' of the five places filled from
    the left; the empty places show nothing, so frame k shows k + 1 dots."""
    def draw(ctx):
        radio(ctx, 36, 28, 90, 58, (236, 239, 243), (40, 44, 50), hole=(236, 239, 243))
        for i in range(lit):
            cx = 37 + i * 22
            rgb(ctx, T.ACCENT)
            circle(ctx, cx, 110, 6)
            ctx.fill()
            rgb(ctx, (150, 205, 250), 0.9)
            circle(ctx, cx - 1.5, 108.5, 2)
            ctx.fill()
    return render_keyed(162, 128, draw, solid(162, 128, T.BLACK))


def app_icon(size):
    def draw(ctx):
        s = size / 32.0
        ctx.scale(s, s)
        ctx.set_source(vgradient(0, 32, [(0.0, T.ACCENT_LIGHT), (1.0, T.ACCENT_DARK)]))
        rounded(ctx, 1, 1, 30, 30, 6)
        ctx.fill()
        radio(ctx, 6, 13, 20, 13, T.WHITE, T.ACCENT_DARK, hole=T.WHITE)
    return render(size, size, draw)


def diag_icon(size):
    """The check tool: a signal meter with a needle on a dark key."""
    def draw(ctx):
        import math
        s = size / 32.0
        ctx.scale(s, s)
        ctx.set_source(vgradient(0, 32, [(0.0, (78, 84, 93)), (1.0, (30, 33, 38))]))
        rounded(ctx, 1, 1, 30, 30, 6)
        ctx.fill()
        rgb(ctx, T.WHITE)
        ctx.set_line_width(2.4)
        ctx.new_sub_path()
        ctx.arc(16, 22, 11, math.pi * 1.08, math.pi * 1.92)
        ctx.stroke()
        rgb(ctx, T.ACCENT_LIGHT)
        ctx.set_line_width(2.2)
        ctx.set_line_cap(1)
        ctx.move_to(16, 22)
        ctx.line_to(16 + 9 * math.cos(-math.pi * 0.32), 22 + 9 * math.sin(-math.pi * 0.32))
        ctx.stroke()
        rgb(ctx, T.WHITE)
        circle(ctx, 16, 22, 2.6)
        ctx.fill()
    return render(size, size, draw)
