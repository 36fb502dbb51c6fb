"""The symbols on keys and icons, each drawn filled around a centre point at a given size."""
import math

from .draw import circle, polygon, rgb, rounded


def speaker(ctx, cx, cy, s, colour, waves=True):
    """A loudspeaker facing right, with two sound waves; s is the glyph height."""
    rgb(ctx, colour)
    u = s / 20.0
    left = cx - 9 * u
    polygon(ctx, [(left, cy - 3.5 * u), (left + 4.5 * u, cy - 3.5 * u), (left + 10 * u, cy - 9 * u),
                  (left + 10 * u, cy + 9 * u), (left + 4.5 * u, cy + 3.5 * u), (left, cy + 3.5 * u)])
    ctx.fill()
    if waves:
        ctx.set_line_width(1.9 * u)
        for radius in (4.5 * u, 8.5 * u):
            ctx.new_sub_path()
            ctx.arc(left + 10 * u, cy, radius, -math.pi / 3.4, math.pi / 3.4)
            ctx.stroke()


def muted_speaker(ctx, cx, cy, s, colour):
    """The loudspeaker with a cross where the waves were."""
    speaker(ctx, cx - s * 0.08, cy, s, colour, waves=False)
    u = s / 20.0
    x0 = cx + 3.2 * u
    ctx.set_line_width(2.1 * u)
    ctx.set_line_cap(1)
    ctx.move_to(x0, cy - 4.5 * u)
    ctx.line_to(x0 + 8 * u, cy + 4.5 * u)
    ctx.move_to(x0 + 8 * u, cy - 4.5 * u)
    ctx.line_to(x0, cy + 4.5 * u)
    ctx.stroke()


def double_arrow(ctx, cx, cy, s, colour, right):
    """Two touching triangles, pointing right (seek up) or left (seek down)."""
    rgb(ctx, colour)
    h = s / 2.0
    w = s * 0.48
    d = 1 if right else -1
    for k in (-1, 0):
        base = cx + d * (k * w)
        polygon(ctx, [(base, cy - h * 0.82), (base + d * w, cy), (base, cy + h * 0.82)])
        ctx.fill()


def play(ctx, cx, cy, s, colour):
    rgb(ctx, colour)
    h = s / 2.0
    polygon(ctx, [(cx - h * 0.62, cy - h), (cx + h * 0.95, cy), (cx - h * 0.62, cy + h)])
    ctx.fill()


def stop(ctx, cx, cy, s, colour):
    rgb(ctx, colour)
    rounded(ctx, cx - s / 2.0, cy - s / 2.0, s, s, s * 0.12)
    ctx.fill()


def plus(ctx, cx, cy, s, t, colour):
    rgb(ctx, colour)
    ctx.rectangle(cx - s / 2.0, cy - t / 2.0, s, t)
    ctx.rectangle(cx - t / 2.0, cy - s / 2.0, t, s)
    ctx.fill()


def minus(ctx, cx, cy, s, t, colour):
    rgb(ctx, colour)
    ctx.rectangle(cx - s / 2.0, cy - t / 2.0, s, t)
    ctx.fill()


def cross(ctx, cx, cy, s, t, colour):
    rgb(ctx, colour)
    ctx.set_line_width(t)
    ctx.set_line_cap(1)
    h = s / 2.0
    ctx.move_to(cx - h, cy - h)
    ctx.line_to(cx + h, cy + h)
    ctx.move_to(cx + h, cy - h)
    ctx.line_to(cx - h, cy + h)
    ctx.stroke()


def chevron_left(ctx, cx, cy, s, t, colour):
    rgb(ctx, colour)
    ctx.set_line_width(t)
    ctx.set_line_cap(1)
    ctx.set_line_join(1)
    h = s / 2.0
    ctx.move_to(cx + h * 0.45, cy - h)
    ctx.line_to(cx - h * 0.55, cy)
    ctx.line_to(cx + h * 0.45, cy + h)
    ctx.stroke()


def star(ctx, cx, cy, r, colour):
    rgb(ctx, colour)
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = r if i % 2 == 0 else r * 0.45
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    polygon(ctx, pts)
    ctx.fill()


def radio(ctx, x, y, w, h, body, detail, hole=None):
    """A portable radio: antenna, rounded body, a round speaker grille on the left and a
    dial window on the right. (x, y, w, h) is the body; the antenna rises above it.
    'hole' is the colour the grille and dial are cut with (the body colour's opposite)."""
    u = h / 20.0
    rgb(ctx, body)
    ctx.set_line_width(max(1.0, 1.4 * u))
    ctx.set_line_cap(1)
    ctx.move_to(x + w * 0.70, y + 0.5 * u)
    ctx.line_to(x + w * 0.92, y - 7.5 * u)
    ctx.stroke()
    circle(ctx, x + w * 0.92, y - 7.5 * u, 1.3 * u)
    ctx.fill()
    rounded(ctx, x, y, w, h, 3.2 * u)
    ctx.fill()
    rgb(ctx, detail)
    gr = h * 0.30
    gx, gy = x + w * 0.30, y + h * 0.55
    circle(ctx, gx, gy, gr)
    ctx.fill()
    rgb(ctx, hole if hole else body)
    for dx in (-1, 0, 1):
        for dy in (-1, 0, 1):
            if dx * dx + dy * dy <= 1:
                circle(ctx, gx + dx * gr * 0.5, gy + dy * gr * 0.5, gr * 0.16)
                ctx.fill()
    rgb(ctx, detail)
    rounded(ctx, x + w * 0.56, y + h * 0.22, w * 0.34, h * 0.30, 1.2 * u)
    ctx.fill()
    rgb(ctx, hole if hole else body)
    ctx.rectangle(x + w * 0.70, y + h * 0.25, max(1.0, 0.9 * u), h * 0.24)
    ctx.fill()
    rgb(ctx, detail)
    for i in range(3):
        circle(ctx, x + w * (0.61 + i * 0.12), y + h * 0.74, 1.4 * u)
        ctx.fill()
