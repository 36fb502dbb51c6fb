"""Draws the desktop icons of the radio and the check tool at the sizes desktops look for,
into resources/desktop/icons (committed, like the skin). Run through
scripts/skin/generate-desktop-icons. The output is the same byte for byte on every run."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from skinlib import dialogart as D          # noqa: E402
from skinlib.pngwrite import png_rgba       # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
SIZES = (16, 24, 32, 48, 64, 128, 256)


def main():
    out = os.path.join(ROOT, 'resources', 'desktop', 'icons')
    os.makedirs(out, exist_ok=True)
    for name, icon in (('tessaro', D.app_icon), ('tessarodiag', D.diag_icon)):
        for size in SIZES:
            with open(os.path.join(out, '%s-%d.png' % (name, size)), 'wb') as f:
                f.write(png_rgba(icon(size)))


if __name__ == '__main__':
    main()
