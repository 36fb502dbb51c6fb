"""Drawing helpers over a cairo context: colours, gradients, rounded shapes and Tahoma text."""
import math

import cairo

FACE = 'Tahoma'


def rgb(ctx, c, a=1.0):
    ctx.set_source_rgba(c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, a)


def vgradient(y0, y1, stops):
    g = cairo.LinearGradient(0, y0, 0, y1)
    for t, c in stops:
        if len(c) == 4:
            g.add_color_stop_rgba(t, c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, c[3])
        else:
            g.add_color_stop_rgb(t, c[0] / 255.0, c[1] / 255.0, c[2] / 255.0)
    return g


def hgradient(x0, x1, stops):
    g = cairo.LinearGradient(x0, 0, x1, 0)
    for t, c in stops:
        g.add_color_stop_rgb(t, c[0] / 255.0, c[1] / 255.0, c[2] / 255.0)
    return g


def rounded(ctx, x, y, w, h, r):
    r = min(r, w / 2.0, h / 2.0)
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def circle(ctx, cx, cy, r):
    ctx.new_sub_path()
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.close_path()


def polygon(ctx, points):
    ctx.move_to(*points[0])
    for p in points[1:]:
        ctx.line_to(*p)
    ctx.close_path()


def font(ctx, size, bold=False):
    ctx.select_font_face(FACE, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(size)
    options = cairo.FontOptions()
    options.set_antialias(cairo.ANTIALIAS_GRAY)
    options.set_hint_style(cairo.HINT_STYLE_SLIGHT)
    options.set_hint_metrics(cairo.HINT_METRICS_ON)
    ctx.set_font_options(options)


def cell_font(ctx, cell_height, bold=False):
    """Selects Tahoma for a Windows cell height (ascent + descent, 2472 units of 2048)."""
    font(ctx, cell_height * 2048.0 / 2472.0, bold)


def text(ctx, s, box, align='center', valign='center', colour=(255, 255, 255)):
    """Draws one line of text in box (l, t, r, b), aligned like DrawTextW's single-line forms."""
    l, t, r, b = box
    ext = ctx.text_extents(s)
    fe = ctx.font_extents()
    if align == 'center':
        x = l + (r - l - ext.x_advance) / 2.0
    elif align == 'right':
        x = r - ext.x_advance
    else:
        x = l
    if valign == 'center':
        y = t + (b - t - (fe[0] + fe[1])) / 2.0 + fe[0]
    else:
        y = t + fe[0]
    rgb(ctx, colour)
    ctx.move_to(round(x), round(y))
    ctx.show_text(s)
