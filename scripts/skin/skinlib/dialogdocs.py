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


def channels(catalog):
    bmp = lambda n: catalog.get('BITMAP', n)
    png = lambda n: catalog.get('PNG', n)
    frame = solid(240, 348, T.BLACK)
    rows = [(8750, 'play'), (9120, 'radio'), (9430, 'star'), (9830, 'radio'), (10110, 'star'),
            (10340, 'radio'), (10580, 'radio'), (10710, 'radio')]
    icon = {'radio': 341, 'star': 342, 'play': 343}
    selected = 1
    ys = []
    for i, (f, kind) in enumerate(rows):
        y = 42 + i * 51
        ys += [y, y + 51]
        if i == selected:
            frame.paste(bmp(359), 0, y, key=True)
        frame.paste(bmp(icon[kind] + (20 if i == selected else 0)), 5, y + 5, key=True)
        frame = _draw_text(frame, _format(f).strip(), (55, y, 150, y + 51), 25, False, 'left')
        frame = _draw_text(frame, 'MHz', (140, y, 200, y + 51), 15, True, 'left')
    frame = _lines(frame, ys, SEPARATOR, 240)
    track = bmp(332).scaled(7, 306)
    frame.paste(track, 233, 42)
    frame.paste(bmp(331).scaled(4, 6 * 306 // len(rows)), 235, 42)
    frame.paste(bmp(224), 0, 0)
    frame.paste(png(339), 5, 2, alpha=True)
    frame = _draw_text(frame, 'FM 1', (71, 0, 105, 43), 15, True, 'left')
    frame = _draw_text(frame, 'Channels', (105, 0, 240, 43), 15, True, 'left')
    return frame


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



