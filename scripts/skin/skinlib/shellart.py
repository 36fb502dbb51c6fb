"""The images of the stand-in phone's shell: the signs its message boxes show beside their
text (32x32, straight alpha, drawn over the dark box panel)."""

from . import theme as T
from .draw import cell_font, circle, rgb, rounded, text, vgradient
from .glyphs import cross
from .raster import render

SIZE = 32
# The box's sign by its MB_ICON kind: the file each becomes, in the shell's own folder.
KINDS = ('warning', 'error', 'question', 'information')

def _badge(ctx, light, mid, dark):
    """A round badge lit from above, with a soft shadow under it and a thin bright rim."""
    rgb(ctx, T.BLACK, 0.45)
    circle(ctx, 16, 17, 14.5)
    ctx.fill()
    ctx.set_source(vgradient(2, 30, [(0.0, light), (0.45, mid), (1.0, dark)]))
    circle(ctx, 16, 16, 14)
    ctx.fill()
    ctx.set_line_width(1.0)
    ctx.set_source(vgradient(2, 30, [(0.0, T.WHITE + (0.55,)), (0.5, T.WHITE + (0.0,)), (1.0, T.WHITE + (0.0,))]))
    circle(ctx, 16, 16, 13.5)
    ctx.stroke()

def _triangle(ctx):
    """A warning triangle with rounded corners, lit from above."""
    top, left, right = (16, 3.5), (2.5, 27.5), (29.5, 27.5)

    def path(inset_y=0.0):
        ctx.new_path()
        ctx.move_to(top[0], top[1] + inset_y)
        ctx.line_to(right[0], right[1] + inset_y)
        ctx.line_to(left[0], left[1] + inset_y)
        ctx.close_path()

    ctx.set_line_join(1)
    ctx.set_line_width(3.0)
    rgb(ctx, T.BLACK, 0.45)
    path(1.0)
    ctx.fill_preserve()
    ctx.stroke()
    ctx.set_source(vgradient(2, 29, [(0.0, T.WARNING_LIGHT), (0.5, T.WARNING), (1.0, T.WARNING_DARK)]))
    path()
    ctx.fill_preserve()
    ctx.stroke()

def _exclamation(ctx, colour):
    rgb(ctx, colour)
    ctx.move_to(14.2, 10.5)
    ctx.line_to(17.8, 10.5)
    ctx.line_to(17.0, 20.0)
    ctx.line_to(15.0, 20.0)
    ctx.close_path()
    ctx.fill()
    rounded(ctx, 14.3, 21.6, 3.4, 3.4, 1.7)
    ctx.fill()

def _information(ctx, colour):
    rgb(ctx, colour)
    circle(ctx, 16, 9.6, 2.2)
    ctx.fill()
    rounded(ctx, 14.2, 13.4, 3.6, 11.2, 1.0)
    ctx.fill()

def box_icon(kind):
    def draw(ctx):
        if kind == 'warning':
            _triangle(ctx)
            _exclamation(ctx, (34, 26, 8))
        elif kind == 'error':
            _badge(ctx, T.RED_LIGHT, T.RED, T.RED_DARK)
            cross(ctx, 16, 16, 10.5, 3.4, T.WHITE)
        elif kind == 'question':
            _badge(ctx, T.ACCENT_LIGHT, T.ACCENT, T.ACCENT_DARK)
            cell_font(ctx, 25, bold=True)
            text(ctx, '?', (0, 1, 32, 32), colour=T.WHITE)
        else:
            _badge(ctx, T.ACCENT_LIGHT, T.ACCENT, T.ACCENT_DARK)
            _information(ctx, T.WHITE)
    return render(SIZE, SIZE, draw)

