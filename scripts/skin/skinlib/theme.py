"""The colours of the skin: a black display, white text, one blue accent, greys."""

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
ACCENT = (20, 125, 206)           # pressed and highlighted states; also the volume number
ACCENT_LIGHT = (70, 162, 236)
ACCENT_DARK = (10, 84, 150)
GREY = (169, 169, 169)            # disabled, and the note of preset 1
DIM = (40, 43, 48)                # unlit meter dots, tracks
GLYPH = (228, 232, 237)           # symbols on normal keys
RED = (226, 38, 38)

BAND_TOP = (50, 54, 61)           # the top band and the title bands
BAND_BOTTOM = (22, 24, 28)
BAND_LINE = (70, 75, 83)
CONTROL_TOP = (30, 33, 38)        # the band behind the control buttons
CONTROL_BOTTOM = (14, 15, 18)
GRID = (8, 9, 11)                 # between the preset cells

FACE_TOP = (70, 75, 83)           # a key in its normal state
FACE_BOTTOM = (38, 41, 46)
FACE_EDGE = (96, 102, 111)
FACE_SHADOW = (0, 0, 0)
PRESET_TOP = (44, 48, 54)
PRESET_BOTTOM = (28, 30, 35)

FIELD = (30, 33, 38)              # drop-down boxes and list rows
FIELD_EDGE = (92, 98, 106)


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))

WARNING = (244, 176, 36)          # the warning sign of the shell's message boxes
WARNING_LIGHT = (255, 214, 110)
WARNING_DARK = (196, 122, 12)
RED_LIGHT = (246, 104, 96)
RED_DARK = (160, 18, 22)
