"""The list of generated images: what each is, which file it becomes and how it is encoded."""
from dataclasses import dataclass, field

from .bmpwrite import bmp8, bmp24, bmp32
from .pngwrite import png_rgba

ENCODERS = {'bmp24': bmp24, 'bmp8': bmp8, 'bmp32': bmp32, 'png': png_rgba, 'icon': png_rgba}
TYPES = {'bmp24': 'BITMAP', 'bmp8': 'BITMAP', 'bmp32': 'BITMAP', 'png': 'PNG', 'icon': 'ICON'}
# An icon is one 32x32 RGBA PNG, which LoadIconW decodes like any image resource.
SUFFIX = {'bmp24': '.bmp', 'bmp8': '.bmp', 'bmp32': '.bmp', 'png': '.png', 'icon': '.png'}


@dataclass
class Image:
    number: int
    name: str            # file name without suffix
    form: str            # bmp24, bmp8, bmp32, png or icon
    raster: object
    comment: str = ''

    @property
    def filename(self):
        return self.name + SUFFIX[self.form]

    @property
    def kind(self):
        return TYPES[self.form]

    def encode(self):
        return ENCODERS[self.form](self.raster)

    def preview(self):
        return self.raster


@dataclass
class Catalog:
    images: list = field(default_factory=list)

    def add(self, number, name, form, raster, comment=''):
        if any(i.number == number and i.kind == TYPES[form] for i in self.images):
            raise ValueError('%s %d twice' % (TYPES[form], number))
        self.images.append(Image(number, name, form, raster, comment))

    def get(self, kind, number):
        for i in self.images:
            if i.kind == kind and i.number == number:
                return i.preview()
        raise KeyError((kind, number))
