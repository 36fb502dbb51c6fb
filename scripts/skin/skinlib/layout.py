"""Where the main screen puts each image (client pixels, portrait first). The backgrounds
are drawn so that every button image lands on its cell."""

CLIENT = [(240, 348), (400, 188)]
TOP_BAND = [47, 47]                       # rows of the dark top band

TITLE = [(5, 2, 61, 40), (5, 2, 61, 40)]
ANIMATION = [(20, 72, 220, 142), (9, 67, 209, 137)]
PRESETS = [
    [(2, 266, 80, 306), (81, 266, 159, 306), (160, 266, 238, 306),
     (2, 307, 80, 347), (81, 307, 159, 347), (160, 307, 238, 347)],
    [(220, 48, 279, 86), (280, 48, 339, 86), (340, 48, 399, 86),
     (220, 87, 279, 125), (280, 87, 339, 125), (340, 87, 399, 125)],
]
ADD_MARKS = [
    [(26, 271, 56, 301), (105, 271, 135, 301), (184, 271, 214, 301),
     (26, 312, 56, 342), (105, 312, 135, 342), (184, 312, 214, 342)],
    [(235, 52, 265, 82), (295, 52, 325, 82), (355, 52, 385, 82),
     (235, 91, 265, 121), (295, 91, 325, 121), (355, 91, 385, 121)],
]
FREQUENCY_TEXT = [(65, 140, 175, 170), (60, 130, 180, 160)]
VOLUME_BUTTON = [(11, 204, 63, 256), (221, 134, 267, 182)]
SEEK_DOWN = [(69, 204, 121, 256), (267, 134, 310, 182)]
SEEK_UP = [(121, 204, 173, 256), (310, 134, 353, 182)]
PLAY_STOP = [(177, 204, 229, 256), (353, 134, 399, 182)]
VOLUME_BAR = [(0, 63, 38, 225), (0, 67, 38, 180)]
TRACKBAR = [(16, 149, 244, 194), (5, 133, 233, 178)]
STATION_NAME = [(71, 7, 171, 37), (71, 7, 171, 37)]
RECORDING_TIME = [(86, 2, 160, 46), (86, 2, 160, 44)]
RECORDING_DOT = [(71, 18, 90, 64), (71, 18, 90, 64)]
BUBBLE_COLUMN = [(19, 63, 62, 225), (19, 67, 62, 180)]
SEGMENT_BASE = [172, 140]
SEGMENT_PITCH = [20, 12]
PLUS_MARK = [(8, 71), (8, 77)]
MINUS_MARK = [(8, 199), (8, 159)]

# The control band and the preset grid of the backgrounds.
CONTROL_BAND = [(0, 198, 240, 264), (214, 128, 400, 188)]
PRESET_GRID = [(0, 264, 240, 348), (214, 47, 400, 128)]


def track_origin(mode):
    l, t, _, _ = TRACKBAR[mode]
    return l - 4, t + 33


def thumb_x(mode, frequency, lowest, highest):
    """The needle's x for a frequency, by the frequency trackbar's arithmetic (thumb 27 wide)."""
    l, _, r, _ = TRACKBAR[mode]
    max_pos = r - 27
    a = (max_pos - l) * (frequency - lowest) / float(highest - lowest)
    n = int(a) + (1 if int(a * 10) % 10 >= 5 else 0)
    return l + n
