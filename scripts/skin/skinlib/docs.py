"""Review sheets: every image on a checkerboard, and the main screen put together from the
images at their layout positions, as the paint handler composes it."""
from . import layout as L
from . import theme as T
from .draw import cell_font, font, text
from .raster import KEY, Raster, render, solid

PORTRAIT, LANDSCAPE = 0, 1


def _checker(w, h, cell=6):
    out = Raster(w, h)
    for y in range(h):
        for x in range(w):
            v = 92 if ((x // cell) + (y // cell)) % 2 == 0 else 64
            out.put(x, y, (v, v, v, 255))
    return out


def _on_checker(image):
    """Keyed pixels and transparent PNG pixels show the checkerboard through."""
    out = _checker(image.w, image.h)
    keyed = Raster(image.w, image.h, image.data)
    out.paste(keyed, 0, 0, key=True, alpha=True)
    return out


def contact_sheet(catalogs):
    """catalogs: (owner, catalog) pairs; the owner is named in the label when it is not empty."""
    tiles = []
    images = [(owner, i) for owner, catalog in catalogs for i in catalog.images]
    for owner, image in sorted(images, key=lambda oi: (oi[1].kind, oi[1].number, oi[0])):
        src = image.preview()
        scale = 2 if max(src.w, src.h) <= 120 else 1
        tile = _on_checker(src).scaled(src.w * scale, src.h * scale)
        label = '%s %d%s%s' % (image.kind, image.number, ' ' + owner if owner else '',
                               '' if scale == 1 else '  (x2)')
        tiles.append((tile, label, '%dx%d %s' % (src.w, src.h, image.form)))
    width, pad, label_h = 1180, 10, 30
    placed, x, y, row_h = [], pad, pad + 30, 0
    for tile, label, info in tiles:
        # A narrow tile's slot is as wide as its label, so the label never runs into the next.
        w = max(tile.w, 96, 7 * len(label))
        if x + w > width - pad:
            x, y, row_h = pad, y + row_h + label_h + pad, 0
        placed.append((tile, label, info, x, y))
        x += w + pad
        row_h = max(row_h, tile.h)
    height = y + row_h + label_h + pad
    sheet = solid(width, height, (24, 26, 30))
    for tile, _, _, tx, ty in placed:
        sheet.paste(tile, tx, ty)

    def labels(ctx):
        font(ctx, 17, bold=True)
        text(ctx, 'Tessaro skin: every image by resource number', (pad, 4, width, 28), align='left',
             colour=T.WHITE)
        for tile, label, info, tx, ty in placed:
            font(ctx, 11, bold=True)
            text(ctx, label, (tx, ty + tile.h + 2, tx + 300, ty + tile.h + 15), align='left', colour=T.WHITE)
            font(ctx, 10)
            text(ctx, info, (tx, ty + tile.h + 15, tx + 300, ty + tile.h + 28), align='left', colour=T.GREY)
    return render(width, height, labels, sheet)


def _draw_text(frame, s, box, cell, bold, align, valign='center', colour=T.WHITE):
    def draw(ctx):
        cell_font(ctx, cell, bold)
        text(ctx, s, box, align=align, valign=valign, colour=colour)
    return render(frame.w, frame.h, draw, frame)


def _format(f):
    return '%d.%d ' % (f // 100, (f % 100) // 10)


def main_screen(catalog, mode, variant):
    """variant 'playing': radio on, presets set, station name shown; 'controls': the volume bar
    open at level 3 with plus held, seek-up pressed, recording, delete mode on."""
    bmp = lambda n: catalog.get('BITMAP', n)
    png = lambda n: catalog.get('PNG', n)
    w, h = L.CLIENT[mode]
    frame = solid(w, h, T.BLACK)
    frame.paste(bmp((138, 199)[mode]), 0, 0)
    presets = [(8750, 'Jazz'), (9430, 'News'), (0, ''), (10110, 'Rock FM'), (0, ''), (10580, '')]
    controls = variant == 'controls'
    for i, (f, note) in enumerate(presets):
        r = L.PRESETS[mode][i]
        pressed = (not controls) and i == 1
        frame.paste(bmp((227, 231)[mode] if pressed else (226, 229)[mode]), r[0], r[1], key=True)
        if f:
            frame = _draw_text(frame, _format(f), (r[0], r[1] - 10, r[2], r[3]), (20, 18)[mode], True, 'right')
            frame = _draw_text(frame, note, (r[0], r[1] + 20, r[2] - 8, r[3]), 15, False, 'right',
                               colour=T.GREY if i == 0 else T.WHITE)
        elif not controls:
            a = L.ADD_MARKS[mode][i]
            frame.paste(png(254), a[0], a[1], alpha=True)
        if controls:
            frame.paste(png(311), r[0], r[3] - 25, alpha=True)
    t = L.TITLE[mode]
    frame.paste(png(237 if controls else 236), t[0], t[1], alpha=True)
    frame = _draw_text(frame, 'FM 1', t, 15, True, 'center')
    frame.paste(bmp(271 + (3 if controls else 0)), L.ANIMATION[mode][0], L.ANIMATION[mode][1], key=True)
    tx, ty = L.track_origin(mode)
    frame.paste(bmp(269), tx, ty, key=True)
    frequency = 9830
    frame.paste(bmp(270), L.thumb_x(mode, frequency, 8750, 10800), L.TRACKBAR[mode][1] + 33, key=True)
    vb = L.VOLUME_BUTTON[mode]
    frame.paste(bmp(((351, 353), (352, 354))[controls][mode]), vb[0], vb[1], key=True)
    if controls:
        v = L.VOLUME_BAR[mode]
        frame.paste(png((309, 310)[mode]), v[0], v[1], alpha=True)
        frame.paste(bmp(366), *L.PLUS_MARK[mode], key=True)
        base, pitch, x = L.SEGMENT_BASE[mode], L.SEGMENT_PITCH[mode], v[0] + 11
        level = 3
        frame.paste(bmp((300, 303)[mode]), x, base, key=True)
        for i in range(1, level):
            frame.paste(bmp((301, 304)[mode]), x, base - i * pitch, key=True)
        top = base - level * pitch
        c = L.BUBBLE_COLUMN[mode]
        frame.paste(png(308), c[0], top, alpha=True)
        frame = _draw_text(frame, '%d' % level, (25, top, c[2], top + 34), 20, True, 'center', colour=T.ACCENT)
    cell = 25
    frame = _draw_text(frame, _format(frequency) + 'MHz', L.FREQUENCY_TEXT[mode], cell, mode == LANDSCAPE,
                       'right', valign='top')
    if controls:
        d = L.RECORDING_DOT[mode]
        frame.paste(bmp(179), d[0], d[1], key=True)
        frame = _draw_text(frame, '00:01:23', L.RECORDING_TIME[mode], 15, True, 'center')
    else:
        frame = _draw_text(frame, 'RADIO ONE', L.STATION_NAME[mode], 15, True, 'left')
    ps = L.PLAY_STOP[mode]
    frame.paste(bmp((290, 292)[mode]), ps[0], ps[1], key=True)
    sd, su = L.SEEK_DOWN[mode], L.SEEK_UP[mode]
    frame.paste(bmp((264, 266)[mode]), sd[0], sd[1], key=True)
    frame.paste(bmp(((255, 259), (258, 263))[controls][mode]), su[0], su[1], key=True)
    return frame.scaled(w * 2, h * 2)


def assert_no_key_left(frame):
    for y in range(frame.h):
        for x in range(frame.w):
            if frame.get(x, y)[:3] == KEY:
                raise AssertionError('key colour shows in a composite at %d,%d' % (x, y))

