// Font faces: fontconfig finds the file, FreeType renders anti-aliased glyphs at the size
// that reproduces a Windows cell height exactly.
#include "platform/gdi/FontFace.h"

#include "platform/gdi/CoverageRow.h"

#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/Text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <strings.h>

namespace tessaro::gdi {
namespace {

// Turns a logical font into a shared face at one size and renders its glyphs on first use.
// forLogFont picks a file by family and weight, reuses a living face of the same file and height,
// or opens one and derives its metrics from the font's own units. Two locks are involved: the one
// in FontSystem covers the file lookup and the opening and closing of faces, while each face's own
// lock, held by the caller, covers glyph().
constexpr const char* kWineFonts = "/usr/share/wine/fonts";
constexpr int kDefaultCell = 16;
constexpr long kMaxHeight = 1000;

struct FontSystem {
    std::mutex lock;  // FreeType library and fontconfig are used under it
    FT_Library library = nullptr;
    FcConfig* config = nullptr;
    std::map<std::pair<std::string, bool>, std::string> files;  // (family, bold) -> file
    std::map<std::pair<std::string, long>, std::weak_ptr<FontFace>> faces;
    std::map<std::string, bool> warned;
};

// Set while fonts() runs its initializer, before the exit handler is registered, so
// finishFontconfig can reach the system.
FontSystem* g_fonts = nullptr;

// fontconfig keeps allocations of its own until it is finished; later lookups find no
// config and fall back to what was already resolved.
void finishFontconfig() {
    std::lock_guard g(g_fonts->lock);
    if (g_fonts->config) FcConfigDestroy(g_fonts->config);
    g_fonts->config = nullptr;
    FcFini();
}

FontSystem& fonts() {
    static FontSystem* s = [] {
        auto* f = new FontSystem;  // lives to the end: faces may be released late
        FT_Init_FreeType(&f->library);
        f->config = FcInitLoadConfigAndFonts();
        if (f->config) FcConfigAppFontAddDir(f->config, reinterpret_cast<const FcChar8*>(kWineFonts));
        g_fonts = f;
        std::atexit(finishFontconfig);
        return f;
    }();
    return *s;
}

// The caller holds fs.lock. Failures are stored as empty strings too, so a missing family is
// searched for only once per weight.
std::string lookupLocked(FontSystem& fs, const std::string& family, bool bold) {
    auto key = std::make_pair(family, bold);
    if (auto it = fs.files.find(key); it != fs.files.end()) return it->second;
    std::string result;
    if (fs.config) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
        FcConfigSubstitute(fs.config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult res;
        FcPattern* match = FcFontMatch(fs.config, pattern, &res);
        // The strings belong to the match, so the path is copied into result before the pattern is
        // destroyed.
        if (match) {
            FcChar8* file = nullptr;
            FcChar8* found = nullptr;
            // fontconfig answers with some face even when the family is missing: accept
            // only the family asked for.
            if (FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch &&
                strcasecmp(reinterpret_cast<const char*>(found), family.c_str()) == 0 &&
                FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
                result = reinterpret_cast<const char*>(file);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    fs.files.emplace(key, result);
    return result;
}

// Rounds to nearest, halves up, for a >= 0 and b > 0: 10 / 4 becomes 24 / 8 = 3.
long roundDiv(long a, long b) { return (2 * a + b) / (2 * b); }

}  // namespace

std::string findFontFile(const std::string& family, bool bold) {
    auto& fs = fonts();
    // The mutex is not recursive, so code that already holds it must call lookupLocked instead.
    std::lock_guard g(fs.lock);
    return lookupLocked(fs, family, bold);
}

struct FontFace::Impl {
    FT_Face face = nullptr;
};

FontFace::~FontFace() {
    if (impl_ && impl_->face) {
        auto& fs = fonts();
        // Closing a face changes the shared library object. The last owner must therefore not let
        // go of a face while holding fs.lock, or this would deadlock.
        std::lock_guard g(fs.lock);
        FT_Done_Face(impl_->face);
    }
}

std::shared_ptr<FontFace> FontFace::forLogFont(const LOGFONTW& lf) {
    auto& fs = fonts();
    // FW_MEDIUM (500) still gets the regular face, FW_SEMIBOLD (600) the bold one.
    bool bold = lf.lfWeight >= 550;
    std::wstring wideName(lf.lfFaceName, wcsnlen(lf.lfFaceName, LF_FACESIZE));
    std::string asked = text::toUtf8(wideName);
    if (asked.empty() || strcasecmp(asked.c_str(), "MS Shell Dlg") == 0 || strcasecmp(asked.c_str(), "System") == 0)
        asked = "Tahoma";
    // Heights past a screen's worth would only make huge glyph bitmaps.
    long height = lf.lfHeight == 0 ? kDefaultCell : std::clamp<long>(lf.lfHeight, -kMaxHeight, kMaxHeight);

    std::lock_guard g(fs.lock);
    // Families are tried in order: the one asked for, Tahoma, then DejaVu Sans. The debug line
    // appears once per requested name, and only when the first two are missing.
    std::string file = lookupLocked(fs, asked, bold);
    if (file.empty() && asked != "Tahoma") file = lookupLocked(fs, "Tahoma", bold);
    if (file.empty()) {
        file = lookupLocked(fs, "DejaVu Sans", bold);
        if (!fs.warned[asked]) {
            fs.warned[asked] = true;
            std::wstring line = L"[GDI] font \"" + wideName + L"\" not found, using DejaVu Sans\r\n";
            OutputDebugStringW(line.c_str());
        }
    }
    if (file.empty() || !fs.library) return nullptr;

    // The height keeps its sign, since 16 (cell) and -16 (em) are different sizes. The map holds
    // weak pointers, so an unused face is freed and its expired entry is overwritten when the face
    // is next opened.
    auto key = std::make_pair(file, height);
    if (auto it = fs.faces.find(key); it != fs.faces.end())
        if (auto existing = it->second.lock()) return existing;

    FT_Face face = nullptr;
    if (FT_New_Face(fs.library, file.c_str(), 0, &face) != 0) return nullptr;
    // The constructor is private, so make_shared cannot be used.
    std::shared_ptr<FontFace> result(new FontFace);
    result->impl_ = std::make_unique<Impl>();
    result->impl_->face = face;
    result->file_ = file;
    result->weight_ = bold ? FW_BOLD : FW_NORMAL;

    long upem = face->units_per_EM ? face->units_per_EM : 2048;
    // FreeType gives the descender as negative below the baseline, whereas usWinDescent is already
    // positive.
    long winAscent = face->ascender, winDescent = -face->descender;
    long avg = upem / 2;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
        winAscent = os2->usWinAscent;
        winDescent = os2->usWinDescent;
        avg = os2->xAvgCharWidth;
    }
    long cellUnits = std::max(1L, winAscent + winDescent);
    // A positive height is the cell (win ascent + descent); negative, the em.
    double ppem;
    int cell;
    if (height > 0) {
        cell = static_cast<int>(height);
        FT_Size_RequestRec req{};
        req.type = FT_SIZE_REQUEST_TYPE_NOMINAL;
        // Solves for the em size whose cell is the wanted height, in 1/64 pixel. With 2048 units
        // per em and a cell of 2472 units, height 16 gives 848, or 13.25 pixels per em.
        req.height = roundDiv(height * 64 * upem, cellUnits);
        FT_Request_Size(face, &req);
        ppem = static_cast<double>(req.height) / 64.0;
    } else {
        long em = -height;
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em));
        ppem = static_cast<double>(em);
        // The other way round: with the same units, an em of 13 gives 15.69, so a cell of 16.
        cell = static_cast<int>(roundDiv(cellUnits * em, upem));
    }
    result->ascent_ = static_cast<int>(std::lround(static_cast<double>(winAscent) * cell / cellUnits));
    // Taking the remainder instead of rounding again keeps ascent + descent equal to the cell:
    // 2000 of 2472 units at cell 16 gives 13 and 3.
    result->descent_ = cell - result->ascent_;
    result->averageWidth_ = static_cast<int>(std::lround(avg * ppem / upem));
    result->maxWidth_ = static_cast<int>(std::lround((face->bbox.xMax - face->bbox.xMin) * ppem / upem));
    fs.faces[key] = result;
    return result;
}

const Glyph& FontFace::glyph(wchar_t c) {
    // wchar_t can be signed, so negative values must be kept away from the array index.
    const bool ascii = c >= 0 && c < 128;
    if (ascii && ascii_[static_cast<std::size_t>(c)]) return *ascii_[static_cast<std::size_t>(c)];
    if (auto it = glyphs_.find(c); it != glyphs_.end()) return it->second;
    // If loading or rendering fails, this empty glyph with advance 0 is cached as well: it draws
    // nothing and is not tried again.
    Glyph g;
    FT_Face face = impl_->face;
    // The face embeds 1-bit bitmaps at small sizes; outlines give the anti-aliased look.
    // Light hinting snaps only vertically, so the bold face keeps its heavier stems.
    if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) == 0 &&
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
        const FT_GlyphSlot slot = face->glyph;
        // The advance is in 1/64 pixel and is rounded to nearest: 480 (7.5 pixels) becomes 512 >>
        // 6 = 8.
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(slot->bitmap.width);
        g.height = static_cast<int>(slot->bitmap.rows);
        g.coverage.resize(static_cast<std::size_t>(g.width) * g.height + kCoverageSlack);
        // Rows in FreeType's buffer are pitch bytes apart, which may differ from the width. They
        // are packed here because drawLine steps through coverage by width.
        for (int y = 0; y < g.height; ++y)
            std::memcpy(g.coverage.data() + static_cast<std::size_t>(y) * g.width,
                        slot->bitmap.buffer + static_cast<std::ptrdiff_t>(y) * slot->bitmap.pitch,
                        static_cast<std::size_t>(g.width));
    }
    // Entries are not erased, so this reference and the pointer in ascii_ hold for as long as the
    // face lives.
    const Glyph& kept = glyphs_.emplace(c, std::move(g)).first->second;
    if (ascii) ascii_[static_cast<std::size_t>(c)] = &kept;
    return kept;
}

}  // namespace tessaro::gdi
