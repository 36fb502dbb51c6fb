"""The images of the main screen."""
import math

from . import layout as L
from . import theme as T
from .draw import circle, rgb, rounded, vgradient
from .glyphs import double_arrow, minus, muted_speaker, play, plus, radio, speaker, stop
from .keys import glyph_colour, key_face
from .raster import render, render_keyed, render_opaque, solid

PORTRAIT, LANDSCAPE = 0, 1


def _top_band(ctx, w, h):
    ctx.set_source(vgradient(0, h, [(0.0, T.BAND_TOP), (1.0, T.BAND_BOTTOM)]))
    ctx.rectangle(0, 0, w, h)
    ctx.fill()
    rgb(ctx, T.BAND_LINE)
    ctx.rectangle(0, h - 1, w, 1)
    ctx.fill()


def title_band(mode):
    w = L.CLIENT[mode][0]
    h = 42 if mode == PORTRAIT else 47
    return render_opaque(w, h, lambda ctx: _top_band(ctx, w, h), solid(w, h, T.BLACK))


def _control_band(ctx, box):
    l, t, r, b = box
    ctx.set_source(vgradient(t, b, [(0.0, T.CONTROL_TOP), (1.0, T.CONTROL_BOTTOM)]))
    ctx.rectangle(l, t, r - l, b - t)
    ctx.fill()
    rgb(ctx, (52, 56, 63))
    ctx.rectangle(l, t, r - l, 1)
    ctx.fill()


def _preset_grid(ctx, box, cells):
    l, t, r, b = box
    rgb(ctx, T.GRID)
    ctx.rectangle(l, t, r - l, b - t)
    ctx.fill()
    for cl, ct, cr, cb in cells:
        _preset_face(ctx, cl, ct, cr - cl, cb - ct, False)


def _preset_face(ctx, x, y, w, h, pressed):
    key_face(ctx, x + 1, y + 1, w - 2, h - 3, 4, pressed, flat=True)


def background(mode):
    w, h = L.CLIENT[mode]

    def draw(ctx):
        rgb(ctx, T.BLACK)
        ctx.paint()
        _top_band(ctx, w, L.TOP_BAND[mode])
        _control_band(ctx, L.CONTROL_BAND[mode])
        _preset_grid(ctx, L.PRESET_GRID[mode], L.PRESETS[mode])
        if mode == LANDSCAPE:
            rgb(ctx, (44, 48, 54))
            ctx.rectangle(214, L.TOP_BAND[mode], 1, h - L.TOP_BAND[mode])
            ctx.fill()
    return render_opaque(w, h, draw, solid(w, h, T.BLACK))


def _under(bg, box, w, h):
    return bg.crop(box[0], box[1], w, h)


def preset_button(bg, mode, pressed):
    box = L.PRESETS[mode][0]
    w, h = box[2] - box[0], box[3] - box[1]
    return render_keyed(w, h, lambda ctx: _preset_face(ctx, 0, 0, w, h, pressed), _under(bg, box, w, h))


GLYPHS = {
    'volume': lambda ctx, cx, cy, s, c: speaker(ctx, cx, cy, s, c),
    'muted': lambda ctx, cx, cy, s, c: muted_speaker(ctx, cx, cy, s, c),
    'seekdown': lambda ctx, cx, cy, s, c: double_arrow(ctx, cx, cy, s * 0.9, c, right=False),
    'seekup': lambda ctx, cx, cy, s, c: double_arrow(ctx, cx, cy, s * 0.9, c, right=True),
    'play': lambda ctx, cx, cy, s, c: play(ctx, cx + s * 0.06, cy, s * 0.82, c),
    'stop': lambda ctx, cx, cy, s, c: stop(ctx, cx, cy, s * 0.62, c),
}


def control_button(bg, mode, box, glyph, pressed):
    w, h = box[2] - box[0], box[3] - box[1]
    inset = 3 if mode == PORTRAIT else 2

    def draw(ctx):
        key_face(ctx, inset, inset, w - 2 * inset, h - 2 * inset - 1, 9 if mode == PORTRAIT else 7, pressed)
        size = 22 if mode == PORTRAIT else 19
        GLYPHS[glyph](ctx, w / 2.0, (h - 1) / 2.0 + (1 if pressed else 0), size, glyph_colour(pressed))
    return render_keyed(w, h, draw, _under(bg, box, w, h))


def recording_dot(bg):
    def draw(ctx):
        rgb(ctx, (120, 10, 10))
        circle(ctx, 4.5, 4.5, 4.4)
        ctx.fill()
        rgb(ctx, T.RED)
        circle(ctx, 4.5, 4.5, 3.6)
        ctx.fill()
        rgb(ctx, (255, 140, 140), 0.8)
        circle(ctx, 3.6, 3.4, 1.2)
        ctx.fill()
    x, y = L.RECORDING_DOT[PORTRAIT][:2]
    return render_keyed(9, 9, draw, bg.crop(x, y, 9, 9))


def frequency_track():
    def draw(ctx):
        rgb(ctx, (70, 75, 83))
        ctx.rectangle(3, 5, 207, 1)
        ctx.fill()
        # the needle centre runs from x 5 to x 206; one tick per tenth of the travel
        for i in range(21):
            x = 5.5 + i * (201.0 / 20)
            tall = i % 5 == 0
            rgb(ctx, (150, 156, 164) if tall else (92, 98, 106))
            ctx.rectangle(round(x - 0.5), 1 if tall else 3, 1, 9 if tall else 5)
            ctx.fill()
    return render_keyed(213, 11, draw, solid(213, 11, T.BLACK))


def frequency_thumb():
    def draw(ctx):
        ctx.set_source(vgradient(0, 11, [(0.0, (150, 210, 255)), (1.0, T.ACCENT_LIGHT)]))
        ctx.rectangle(0.55, 0, 1.9, 11)
        ctx.fill()
    return render_keyed(3, 11, draw, solid(3, 11, T.BLACK))


def animation_frame(n):
    """Frame n of 14: columns of dots that rise and fall like a level meter on both sides of a radio.
    The meter is mirrored about the radio; its heights are waves whose periods divide 14
    frames, so the frames run smoothly in order and frame 13 leads back into frame 0."""
    w, h = 200, 70
    cols = 31
    pitch = 6.4
    rows = 9
    x0 = (w - (cols - 1) * pitch) / 2.0
    phase = 2 * math.pi * n / 14.0

    def level(c):
        d = abs(c - (cols - 1) / 2.0) / ((cols - 1) / 2.0)     # 0 at the radio, 1 at the edges
        v = 0.58 + 0.26 * math.sin(phase - d * 5.0) + 0.10 * math.sin(2 * phase + d * 9.0 + 1.0)
        return max(1, min(rows, int(round(rows * v * (1.0 - 0.35 * d)))))

    def draw(ctx):
        base = 61.0
        for c in range(cols):
            x = x0 + c * pitch
            if 64 < x < 136:
                continue          # the radio's place: no dot is cut in half by it
            lit = level(c)
            for r in range(rows):
                y = base - r * pitch
                if r < lit:
                    colour = T.mix(T.ACCENT, (150, 205, 250), r / (rows - 1.0))
                else:
                    colour = T.DIM
                circle(ctx, x, y, 2.1)
                rgb(ctx, colour)
                ctx.fill()
        rx, ry, rw, rh = 74, 26, 52, 32
        radio(ctx, rx, ry, rw, rh, (236, 239, 243), (40, 44, 50), hole=(236, 239, 243))
    return render_keyed(w, h, draw, solid(w, h, T.BLACK))


SLOT = (24, 26, 30)
PANEL = (46, 50, 57)


def _panel_geometry(mode):
    _, top, _, bottom = L.VOLUME_BAR[mode]
    base, pitch = L.SEGMENT_BASE[mode], L.SEGMENT_PITCH[mode]
    plus_c = L.PLUS_MARK[mode][1] + 6 - top
    minus_c = L.MINUS_MARK[mode][1] + 6 - top
    slot_top = base - 4 * pitch + 2 - top - 2
    slot_bottom = base + pitch - top
    return bottom - top, plus_c, minus_c, slot_top, slot_bottom


def volume_panel(mode):
    h, plus_c, minus_c, slot_top, slot_bottom = _panel_geometry(mode)
    w = 38

    def draw(ctx):
        rgb(ctx, (0, 0, 0), 0.6)
        rounded(ctx, 0.5, 0.5, w - 1, h - 1, 9)
        ctx.fill()
        ctx.set_source(vgradient(0, h, [(0.0, (58, 63, 71)), (1.0, PANEL)]))
        rounded(ctx, 1, 1, w - 3, h - 3, 8)
        ctx.fill()
        rgb(ctx, T.FACE_EDGE)
        ctx.set_line_width(1.0)
        rounded(ctx, 1.5, 1.5, w - 4, h - 4, 7.5)
        ctx.stroke()
        # the flat field behind the marks, so the held marks sit on one known colour
        rgb(ctx, PANEL)
        circle(ctx, 14, plus_c, 7.5)
        ctx.fill()
        circle(ctx, 14, minus_c, 7.5)
        ctx.fill()
        plus(ctx, 14, plus_c, 10, 2.4, T.GLYPH)
        minus(ctx, 14, minus_c, 10, 2.4, T.GLYPH)
        rgb(ctx, SLOT)
        rounded(ctx, 9, slot_top, 10, slot_bottom - slot_top, 3)
        ctx.fill()
    return render(w, h, draw)


def _segment(mode, which):
    """Level segments: 2-pixel gaps between them; the top one is shorter because it is drawn
    2 pixels lower than the pitch and must still leave the gap."""
    w = 6
    h = L.SEGMENT_PITCH[mode]
    drawn = h - (4 if which == 'top' else 2)
    colour = {'low': T.ACCENT_DARK, 'mid': T.ACCENT, 'top': T.ACCENT_LIGHT}[which]

    def draw(ctx):
        ctx.set_source(vgradient(0, drawn, [(0.0, T.mix(colour, T.WHITE, 0.25)), (1.0, colour)]))
        rounded(ctx, 0, 0, w, drawn, 1.5)
        ctx.fill()
    return render_keyed(w, h, draw, solid(w, h, SLOT))


def segments(mode):
    return [_segment(mode, k) for k in ('low', 'mid', 'top')]


def volume_mark(kind):
    def draw(ctx):
        rgb(ctx, T.ACCENT)
        circle(ctx, 6, 6, 5.9)
        ctx.fill()
        (plus if kind == 'plus' else minus)(ctx, 6, 6, 8, 2.2, T.WHITE)
    return render_keyed(12, 12, draw, solid(12, 12, PANEL))


def volume_bubble():
    def draw(ctx):
        rgb(ctx, (0, 0, 0), 0.45)
        rounded(ctx, 7, 2, 36, 32, 6)
        ctx.fill()
        rgb(ctx, T.WHITE)
        rounded(ctx, 7, 1, 35, 31, 6)
        ctx.fill()
        ctx.move_to(0.5, 16.5)
        ctx.line_to(9, 9.5)
        ctx.line_to(9, 23.5)
        ctx.close_path()
        ctx.fill()
    return render(43, 34, draw)


def title_button(pressed, glyph=None):
    def draw(ctx):
        key_face(ctx, 1, 1, 54, 35, 7, pressed)
        if glyph:
            glyph(ctx)
    return render(56, 38, draw)


def add_mark():
    def draw(ctx):
        rgb(ctx, (0, 0, 0), 0.35)
        circle(ctx, 15, 15, 14)
        ctx.fill()
        ctx.set_line_width(2.0)
        rgb(ctx, (130, 136, 144))
        circle(ctx, 15, 15, 12.5)
        ctx.stroke()
        plus(ctx, 15, 15, 12, 2.4, (170, 176, 184))
    return render(30, 30, draw)


def delete_mark():
    def draw(ctx):
        rgb(ctx, (0, 0, 0), 0.5)
        circle(ctx, 12.5, 12.5, 12.3)
        ctx.fill()
        rgb(ctx, T.RED)
        circle(ctx, 12.5, 12.5, 10.8)
        ctx.fill()
        rgb(ctx, T.WHITE)
        ctx.set_line_width(1.6)
        circle(ctx, 12.5, 12.5, 10.0)
        ctx.stroke()
        minus(ctx, 12.5, 12.5, 11, 2.6, T.WHITE)
    return render(25, 25, draw)
