"""Key faces: the rounded keys of the control band, the preset cells and the title button."""
from . import theme as T
from .draw import rgb, rounded, vgradient


def key_face(ctx, x, y, w, h, r, pressed, flat=False):
    """A raised rounded key; pressed keys are blue. A soft shadow line sits under the key."""
    rgb(ctx, T.FACE_SHADOW, 0.55)
    rounded(ctx, x, y + 1, w, h, r)
    ctx.fill()
    if pressed:
        top, bottom, edge = T.ACCENT_LIGHT, T.ACCENT_DARK, (120, 190, 245)
    elif flat:
        top, bottom, edge = T.PRESET_TOP, T.PRESET_BOTTOM, (66, 71, 79)
    else:
        top, bottom, edge = T.FACE_TOP, T.FACE_BOTTOM, T.FACE_EDGE
    ctx.set_source(vgradient(y, y + h, [(0.0, top), (1.0, bottom)]))
    rounded(ctx, x, y, w, h, r)
    ctx.fill()
    # a one-pixel light rim along the top edge gives the key its lift
    ctx.set_line_width(1.0)
    ctx.set_source(vgradient(y, y + h, [(0.0, edge + (0.9,)), (0.45, edge + (0.0,)), (1.0, edge + (0.0,))]))
    rounded(ctx, x + 0.5, y + 0.5, w - 1, h - 1, r - 0.5)
    ctx.stroke()


def glyph_colour(pressed):
    return T.WHITE if pressed else T.GLYPH
