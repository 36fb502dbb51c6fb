// What every skin image must be: its resource type and number, size, bit depth and how the
// program draws it. Taken from the screens' resource tables, not from the files.
#pragma once

#include <vector>

namespace skin_test {

enum class Kind { Bitmap, Png, Icon };

// How the program puts the image on screen, which decides where the key colour may appear.
enum class Drawn {
    Opaque,  // BitBlt or StretchBlt: the key colour would show as magenta, so none may be there
    Keyed,   // TransparentImage: key pixels are left out; edges must not blend towards magenta
    Alpha,   // AlphaBlend or a PNG: per-pixel alpha, no key
};

struct Expected {
    Kind kind;
    int id;
    int width;
    int height;
    int bits;  // BMP bits per pixel; 32 for PNG (8-bit RGBA) and icons
    Drawn drawn;
};

inline std::vector<Expected> applicationImages() {
    using K = Kind;
    using D = Drawn;
    std::vector<Expected> t = {
        // main screen
        {K::Bitmap, 138, 240, 348, 24, D::Opaque}, {K::Bitmap, 199, 400, 188, 24, D::Opaque},
        {K::Bitmap, 224, 240, 42, 24, D::Opaque},  {K::Bitmap, 225, 400, 47, 24, D::Opaque},
        {K::Bitmap, 269, 213, 11, 24, D::Keyed},   {K::Bitmap, 270, 3, 11, 24, D::Keyed},
        {K::Bitmap, 179, 9, 9, 24, D::Keyed},
        {K::Bitmap, 226, 78, 40, 24, D::Keyed},    {K::Bitmap, 229, 59, 38, 24, D::Keyed},
        {K::Bitmap, 227, 78, 40, 24, D::Keyed},    {K::Bitmap, 231, 59, 38, 24, D::Keyed},
        {K::Bitmap, 300, 6, 20, 24, D::Keyed},     {K::Bitmap, 303, 6, 12, 24, D::Keyed},
        {K::Bitmap, 301, 6, 20, 24, D::Keyed},     {K::Bitmap, 304, 6, 12, 24, D::Keyed},
        {K::Bitmap, 302, 6, 20, 24, D::Keyed},     {K::Bitmap, 305, 6, 12, 24, D::Keyed},
        {K::Bitmap, 366, 12, 12, 8, D::Keyed},     {K::Bitmap, 367, 12, 12, 8, D::Keyed},
        {K::Png, 236, 56, 38, 32, D::Alpha},       {K::Png, 237, 56, 38, 32, D::Alpha},
        {K::Png, 254, 30, 30, 32, D::Alpha},       {K::Png, 311, 25, 25, 32, D::Alpha},
        {K::Png, 308, 43, 34, 32, D::Alpha},       {K::Png, 309, 38, 162, 32, D::Alpha},
        {K::Png, 310, 38, 113, 32, D::Alpha},
        // channels dialog: row icons normal and highlighted, bars, scroll bar, delete keys
        {K::Bitmap, 341, 40, 40, 24, D::Keyed},    {K::Bitmap, 361, 40, 40, 24, D::Keyed},
        {K::Bitmap, 342, 40, 40, 24, D::Keyed},    {K::Bitmap, 362, 40, 40, 24, D::Keyed},
        {K::Bitmap, 343, 40, 40, 24, D::Keyed},    {K::Bitmap, 363, 40, 40, 24, D::Keyed},
        {K::Bitmap, 359, 240, 51, 24, D::Keyed},   {K::Bitmap, 360, 400, 48, 24, D::Keyed},
        {K::Bitmap, 332, 7, 313, 24, D::Opaque},   {K::Bitmap, 331, 4, 1, 24, D::Opaque},
        {K::Bitmap, 364, 53, 49, 32, D::Alpha},    {K::Bitmap, 365, 53, 49, 32, D::Alpha},
        {K::Png, 339, 56, 38, 32, D::Alpha},       {K::Png, 340, 56, 38, 32, D::Alpha},
        // options dialog
        {K::Bitmap, 315, 147, 33, 24, D::Keyed},   {K::Bitmap, 316, 227, 33, 24, D::Keyed},
        {K::Bitmap, 317, 61, 36, 24, D::Keyed},    {K::Bitmap, 318, 61, 36, 24, D::Keyed},
        {K::Png, 323, 153, 42, 32, D::Alpha},      {K::Png, 325, 233, 36, 32, D::Alpha},
        {K::Png, 324, 153, 42, 32, D::Alpha},      {K::Png, 326, 233, 36, 32, D::Alpha},
        {K::Png, 329, 153, 1, 32, D::Alpha},       {K::Png, 330, 233, 1, 32, D::Alpha},
        {K::Png, 327, 153, 8, 32, D::Alpha},       {K::Png, 328, 233, 8, 32, D::Alpha},
        // scan dialog: five frames and the finished picture
        {K::Bitmap, 338, 162, 128, 24, D::Keyed},
        // the application's icon
        {K::Icon, 101, 32, 32, 32, D::Alpha},
    };
    for (int n = 0; n < 14; ++n) t.push_back({K::Bitmap, 271 + n, 200, 70, 24, D::Keyed});
    for (int n = 333; n <= 337; ++n) t.push_back({K::Bitmap, n, 162, 128, 24, D::Keyed});
    // the two-state buttons: normal/pressed, portrait 52x52, landscape as given
    struct Pair { int portrait[2]; int landscape[2]; int lw, lh; };
    const Pair buttons[] = {
        {{351, 352}, {353, 354}, 46, 48}, {{347, 348}, {349, 350}, 46, 48},  // volume, muted
        {{264, 265}, {266, 267}, 43, 48}, {{255, 258}, {259, 263}, 43, 48},  // seek down, up
        {{286, 287}, {288, 289}, 46, 48}, {{290, 291}, {292, 295}, 46, 48},  // play, stop
    };
    for (const auto& b : buttons) {
        for (int i = 0; i < 2; ++i) {
            t.push_back({K::Bitmap, b.portrait[i], 52, 52, 24, D::Keyed});
            t.push_back({K::Bitmap, b.landscape[i], b.lw, b.lh, 24, D::Keyed});
        }
    }
    return t;
}

inline std::vector<Expected> toolImages() { return {{Kind::Icon, 101, 32, 32, 32, Drawn::Alpha}}; }

}  // namespace skin_test
