"""Draws every skin image of the radio, of the check tool and of the phone's shell, writes them
(the programs' with their manifests), and the review sheets under docs/skin. Run through scripts/skin/generate (which points
fontconfig at Tahoma). The output is the same byte for byte on every run."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from skinlib import dialogart as D          # noqa: E402
from skinlib import dialogdocs              # noqa: E402
from skinlib import docs                    # noqa: E402
from skinlib import layout as L             # noqa: E402
from skinlib import mainart as M            # noqa: E402
from skinlib import shellart as S           # noqa: E402
from skinlib.catalog import Catalog         # noqa: E402
from skinlib.pngwrite import png_rgba       # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
P, LS = 0, 1


def check_font():
    """Lettering must be Tahoma; fontconfig quietly answers with another face when it is missing."""
    for style, expected in (('Tahoma', 'tahoma.ttf'), ('Tahoma:bold', 'tahomabd.ttf')):
        found = subprocess.run(['fc-match', '-f', '%{file}', style], capture_output=True, text=True).stdout
        if os.path.basename(found).lower() != expected:
            sys.exit('generate: "%s" resolves to %s, not %s; is fonts-wine installed?' % (style, found, expected))


def main_screen(cat):
    bgs = [M.background(P), M.background(LS)]
    cat.add(138, 'main_background_portrait', 'bmp24', bgs[P])
    cat.add(199, 'main_background_landscape', 'bmp24', bgs[LS])
    cat.add(224, 'title_band_portrait', 'bmp24', M.title_band(P))
    cat.add(225, 'title_band_landscape', 'bmp24', M.title_band(LS))
    for n in range(14):
        cat.add(271 + n, 'animation_%02d' % n, 'bmp24', M.animation_frame(n))
    cat.add(269, 'frequency_track', 'bmp24', M.frequency_track())
    cat.add(270, 'frequency_thumb', 'bmp24', M.frequency_thumb())
    cat.add(179, 'recording_dot', 'bmp24', M.recording_dot(bgs[P]))
    cat.add(226, 'preset_portrait', 'bmp24', M.preset_button(bgs[P], P, False))
    cat.add(227, 'preset_portrait_pressed', 'bmp24', M.preset_button(bgs[P], P, True))
    cat.add(229, 'preset_landscape', 'bmp24', M.preset_button(bgs[LS], LS, False))
    cat.add(231, 'preset_landscape_pressed', 'bmp24', M.preset_button(bgs[LS], LS, True))
    buttons = [  # glyph, layout rectangle, (normal portrait, normal landscape, pressed portrait, pressed landscape)
        ('volume', L.VOLUME_BUTTON, (351, 353, 352, 354)),
        ('muted', L.VOLUME_BUTTON, (347, 349, 348, 350)),
        ('seekdown', L.SEEK_DOWN, (264, 266, 265, 267)),
        ('seekup', L.SEEK_UP, (255, 259, 258, 263)),
        ('play', L.PLAY_STOP, (286, 288, 287, 289)),
        ('stop', L.PLAY_STOP, (290, 292, 291, 295)),
    ]
    for glyph, boxes, numbers in buttons:
        for k, number in enumerate(numbers):
            mode, pressed = k % 2, k >= 2
            name = '%s_%s%s' % (glyph, ('portrait', 'landscape')[mode], '_pressed' if pressed else '')
            cat.add(number, name, 'bmp24', M.control_button(bgs[mode], mode, boxes[mode], glyph, pressed))
    for mode, first in ((P, 300), (LS, 303)):
        for k, seg in enumerate(M.segments(mode)):
            cat.add(first + k, 'volume_segment_%s_%s' % (('low', 'mid', 'top')[k], ('portrait', 'landscape')[mode]),
                    'bmp24', seg)
    cat.add(366, 'volume_plus_held', 'bmp8', M.volume_mark('plus'))
    cat.add(367, 'volume_minus_held', 'bmp8', M.volume_mark('minus'))
    cat.add(236, 'title_button', 'png', M.title_button(False))
    cat.add(237, 'title_button_pressed', 'png', M.title_button(True))
    cat.add(254, 'preset_add_mark', 'png', M.add_mark())
    cat.add(311, 'preset_delete_mark', 'png', M.delete_mark())
    cat.add(308, 'volume_bubble', 'png', M.volume_bubble())
    cat.add(309, 'volume_panel_portrait', 'png', M.volume_panel(P))
    cat.add(310, 'volume_panel_landscape', 'png', M.volume_panel(LS))


def channels_dialog(cat):
    for k, kind in enumerate(('radio', 'star', 'play')):
        cat.add(341 + k, 'channel_icon_%s' % kind, 'bmp24', D.row_icon(kind, False))
        cat.add(361 + k, 'channel_icon_%s_highlighted' % kind, 'bmp24', D.row_icon(kind, True))
    cat.add(359, 'channel_highlight_portrait', 'bmp24', D.highlight_bar(240, 51))
    cat.add(360, 'channel_highlight_landscape', 'bmp24', D.highlight_bar(400, 48))
    cat.add(332, 'scroll_track', 'bmp24', D.scroll_track())
    cat.add(331, 'scroll_thumb', 'bmp24', D.scroll_thumb())
    cat.add(364, 'channel_delete', 'bmp32', D.delete_button(False))
    cat.add(365, 'channel_delete_pressed', 'bmp32', D.delete_button(True))
    cat.add(339, 'back_button', 'png', D.back_button(False))
    cat.add(340, 'back_button_pressed', 'png', D.back_button(True))


def options_dialog(cat):
    cat.add(315, 'dropdown_box_portrait', 'bmp24', D.dropdown_box(147))
    cat.add(316, 'dropdown_box_landscape', 'bmp24', D.dropdown_box(227))
    cat.add(317, 'switch_key', 'bmp24', D.switch_key(False))
    cat.add(318, 'switch_key_selected', 'bmp24', D.switch_key(True))
    for mode, (w, h) in ((P, (153, 42)), (LS, (233, 36))):
        o = ('portrait', 'landscape')[mode]
        cat.add(323 + 2 * mode, 'dropdown_row_%s' % o, 'png', D.list_row(w, h, False))
        cat.add(324 + 2 * mode, 'dropdown_row_%s_highlighted' % o, 'png', D.list_row(w, h, True))
        cat.add(327 + mode, 'dropdown_bottom_%s' % o, 'png', D.list_bottom(w))
        cat.add(329 + mode, 'dropdown_top_%s' % o, 'png', D.list_top(w))


def scan_dialog(cat):
    for k in range(5):
        cat.add(333 + k, 'scan_%d' % (k + 1), 'bmp24', D.scan_picture(k + 1))
    cat.add(338, 'scan_finished', 'bmp24', D.scan_picture(5))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)


def write_catalog(cat, folder, title):
    lines = ['# %s: generated by scripts/skin/generate; do not edit.' % title, '# TYPE ID PATH']
    for image in sorted(cat.images, key=lambda i: (i.kind, i.number)):
        write(os.path.join(folder, image.filename), image.encode())
        lines.append('%s %d %s' % (image.kind, image.number, image.filename))
    write(os.path.join(folder, 'manifest'), ('\n'.join(lines) + '\n').encode())


def main():
    check_font()
    app = Catalog()
    main_screen(app)
    channels_dialog(app)
    options_dialog(app)
    scan_dialog(app)
    app.add(101, 'tessaro_icon', 'icon', D.app_icon(32))
    write_catalog(app, os.path.join(ROOT, 'resources', 'skin'), 'Skin of the FM radio')

    tool = Catalog()
    tool.add(101, 'tessarodiag_icon', 'icon', D.diag_icon(32))
    write_catalog(tool, os.path.join(ROOT, 'tools', 'diag', 'resources', 'skin'), 'Icon of the check tool')

    # The shell is built into every program rather than embedded from a manifest: its
    # images are named by kind and the shell's build takes them in as they are.
    shell = Catalog()
    for number, kind in enumerate(S.KINDS, start=1):
        shell.add(number, 'box_%s' % kind, 'png', S.box_icon(kind))
    for image in shell.images:
        write(os.path.join(ROOT, 'platform', 'shell', 'skin', image.filename), image.encode())

    out = os.path.join(ROOT, 'docs', 'skin')
    write(os.path.join(out, 'contact-sheet.png'),
          png_rgba(docs.contact_sheet([('', app), ('tessarodiag', tool), ('shell', shell)])))
    write(os.path.join(out, 'dialogs-portrait.png'), png_rgba(dialogdocs.sheet(app)))
    write(os.path.join(out, 'dialogs-landscape.png'), png_rgba(dialogdocs.sheet_landscape(app)))
    for mode, name in ((P, 'portrait'), (LS, 'landscape')):
        for variant in ('playing', 'controls'):
            frame = docs.main_screen(app, mode, variant)
            docs.assert_no_key_left(frame)
            write(os.path.join(out, 'main-%s-%s.png' % (name, variant)), png_rgba(frame))


if __name__ == '__main__':
    main()
