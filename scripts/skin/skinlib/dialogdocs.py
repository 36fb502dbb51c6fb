"""Review sheet of the three dialogs in portrait, composed from their images at the dialogs'
layout positions (texts approximate the program's)."""
from . import theme as T
from .docs import _draw_text, _format
from .draw import rgb
from .raster import render, solid

SEPARATOR = (118, 118, 118)


def _lines(frame, ys, colour, width):
    def draw(ctx):
        rgb(ctx, colour)
        for y in ys:
            ctx.rectangle(0, y, width, 1)
        ctx.fill()
    return render(frame.w, frame.h, draw, frame)


CHANNELS = [  # list top, row height, rows that fit, icon x, icon dy, frequency box, track x, bar, band
    (42, 51, 6, 5, 5, (55, 150), 233, 359, 224, (240, 348)),
    (47, 47, 3, 13, 4, (71, 140), 393, 360, 225, (400, 188)),
]


def channels(catalog, mode=0):
    bmp = lambda n: catalog.get('BITMAP', n)
    png = lambda n: catalog.get('PNG', n)
    top, row_h, fit, icon_x, icon_dy, fbox, track_x, bar, band, size = CHANNELS[mode]
    frame = solid(size[0], size[1], T.BLACK)
    rows = [(8750, 'play'), (9120, 'radio'), (9430, 'star'), (9830, 'radio'), (10110, 'star'),
            (10340, 'radio'), (10580, 'radio'), (10710, 'radio')]
    icon = {'radio': 341, 'star': 342, 'play': 343}
    selected = 1
    ys = []
    for i, (f, kind) in enumerate(rows):
        y = top + i * row_h
        ys += [y, y + row_h]
        if i == selected:
            frame.paste(bmp(bar), 0, y, key=True)
        frame.paste(bmp(icon[kind] + (20 if i == selected else 0)), icon_x, y + icon_dy, key=True)
        frame = _draw_text(frame, _format(f).strip(), (fbox[0], y, fbox[1], y + row_h), 25, False, 'left')
        frame = _draw_text(frame, 'MHz', (140, y, 200, y + row_h), 15, True, 'left')
    frame = _lines(frame, [y for y in ys if y < size[1]], SEPARATOR, size[0])
    height = fit * row_h
    frame.paste(bmp(332).scaled(7, height), track_x, top)
    frame.paste(bmp(331).scaled(4, fit * height // len(rows)), track_x + 2, top)
    frame.paste(bmp(band), 0, 0)
    frame.paste(png(339), 5, 2, alpha=True)
    frame = _draw_text(frame, 'FM 1', (71, 0, 105, 43), 15, True, 'left')
    frame = _draw_text(frame, 'Channels', (105, 0, 240, 43), 15, True, 'left')
    return frame


def options_landscape(catalog):
    """Landscape, record list open on "My Device" (page scrolled to its end)."""
    bmp = lambda n: catalog.get('BITMAP', n)
    png = lambda n: catalog.get('PNG', n)
    s = -92
    frame = solid(400, 188, T.BLACK)
    frame = _lines(frame, [y + s for y in (93, 140, 187, 234) if 0 <= y + s < 188], (242, 242, 242), 400)
    frame = _draw_text(frame, 'Turn radio on again after a', (10, 196 + s, 240, 261 + s), 15, True, 'left',
                       valign='top')
    frame.paste(bmp(318), 262, 194 + s, key=True)
    frame.paste(bmp(317), 323, 194 + s, key=True)
    frame = _draw_text(frame, 'ON', (262, 194 + s, 323, 230 + s), 15, True, 'center', colour=T.BLACK)
    frame = _draw_text(frame, 'OFF', (323, 194 + s, 384, 230 + s), 15, True, 'center', colour=T.BLACK)
    frame = _draw_text(frame, 'Record location', (10, 234 + s, 150, 274 + s), 15, True, 'left')
    frame.paste(bmp(316), 156, 242 + s, key=True)
    frame = _draw_text(frame, 'My Device', (161, 242 + s, 383, 275 + s), 15, True, 'left')
    frame.paste(png(330), 155, 135 + s, alpha=True)
    for i, name in enumerate(('My Device', 'Internal storage', 'Storage card')):
        y = 136 + 36 * i + s
        frame.paste(png(326 if i == 0 else 325), 156, y, alpha=True)
        frame = _draw_text(frame, name, (166, y, 389, y + 36), 15, True, 'left')
    frame.paste(png(328), 156, 244 + s, alpha=True)
    frame.paste(bmp(332), 393, 47)
    frame.paste(bmp(331).scaled(4, 85), 395, 47 - int(s * 0.6051502))
    frame.paste(bmp(225), 0, 0)
    return _draw_text(frame, 'Options', (12, 0, 80, 42), 15, True, 'left')


def options(catalog):
    bmp = lambda n: catalog.get('BITMAP', n)
    png = lambda n: catalog.get('PNG', n)
    frame = solid(240, 348, T.BLACK)
    frame = _draw_text(frame, 'Region', (12, 42, 80, 90), 15, True, 'left')
    frame.paste(bmp(315), 80, 50, key=True)
    frame = _draw_text(frame, 'Europe', (80, 50, 227, 83), 15, True, 'center')
    frame = _lines(frame, (90, 178, 266), (242, 242, 242), 240)
    for label, box in (('Alternative frequency', (10, 100, 240, 165)),
                       ('Turn radio off while using', (10, 188, 230, 253)),
                       ('Turn radio on again after a', (10, 275, 240, 340))):
        frame = _draw_text(frame, label, box, 15, True, 'left', valign='top')
    for y, on in ((138, True), (226, False), (314, True)):
        frame.paste(bmp(318 if on else 317), 102, y, key=True)
        frame.paste(bmp(317 if on else 318), 163, y, key=True)
        frame = _draw_text(frame, 'ON', (102, y, 163, y + 36), 15, True, 'center', colour=T.BLACK)
        frame = _draw_text(frame, 'OFF', (163, y, 224, y + 36), 15, True, 'center', colour=T.BLACK)
    # the region list, open, with Europe highlighted
    frame.paste(png(329), 76, 85, alpha=True)
    for i, name in enumerate(('USA', 'Europe', 'Japan')):
        y = 86 + 42 * i
        frame.paste(png(324 if i == 1 else 323), 76, y, alpha=True)
        frame = _draw_text(frame, name, (76, y, 229, y + 42), 15, True, 'center')
    frame.paste(png(327), 76, 212, alpha=True)
    frame.paste(bmp(332), 233, 42)
    frame.paste(bmp(331).scaled(4, 237), 235, 42)
    frame.paste(bmp(224), 0, 0)
    frame = _draw_text(frame, 'Options', (12, 0, 80, 42), 15, True, 'left')
    return frame


def scan(catalog, frame_number):
    frame = solid(240, 348, T.BLACK)
    frame.paste(catalog.get('BITMAP', 333 + frame_number), 39, 61, key=True)
    return _draw_text(frame, '7 Frequency found', (0, 234, 240, 275), 20, True, 'center', valign='top')


def sheet(catalog):
    screens = [channels(catalog), options(catalog), scan(catalog, 2), scan(catalog, 5)]
    out = solid(len(screens) * 250 - 10, 348, (24, 26, 30))
    for i, s in enumerate(screens):
        out.paste(s, i * 250, 0)
    return out.scaled(out.w * 2, out.h * 2)


def sheet_landscape(catalog):
    screens = [channels(catalog, 1), options_landscape(catalog)]
    out = solid(810, 188, (24, 26, 30))
    for i, s in enumerate(screens):
        out.paste(s, i * 410, 0)
    return out.scaled(out.w * 2, out.h * 2)



