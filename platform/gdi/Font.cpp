// Font objects and their metrics.
#include "platform/gdi/FontFace.h"
#include "platform/gdi/Objects.h"

#include "platform/kernel/Text.h"

namespace tessaro::gdi {

// Creates font objects from logical fonts and reports the metrics and file of the face each one
// resolved to. A font can exist without a face, so the queries check for it.
std::shared_ptr<Font> makeFont(const LOGFONTW& logFont) {
    auto font = std::make_shared<Font>();
    font->logFont = logFont;
    // The caller may have filled the whole array, so the copy is ended here before the name is
    // read.
    font->logFont.lfFaceName[LF_FACESIZE - 1] = L'\0';
    font->face = FontFace::forLogFont(font->logFont);
    return font;
}

std::wstring fontFile(HFONT font) {
    auto f = find<Font>(font);
    if (!f || !f->face) return {};
    return text::toWide(f->face->file());
}

}  // namespace tessaro::gdi

using namespace tessaro::gdi;

HFONT CreateFontIndirectW(const LOGFONTW* lplf) {
    if (!lplf) return nullptr;
    return static_cast<HFONT>(addObject(makeFont(*lplf)));
}

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* lptm) {
    auto dc = findDc(hdc);
    if (!dc || !lptm) return FALSE;
    // With no font selected, the metrics are those of the stock font, as in text drawing.
    const Font* font = dc->state.font ? dc->state.font.get() : find<Font>(stockObject(SYSTEM_FONT)).get();
    if (!font || !font->face) return FALSE;
    const auto& f = *font->face;
    TEXTMETRICW tm{};
    tm.tmHeight = f.cellHeight();
    tm.tmAscent = f.ascent();
    tm.tmDescent = f.descent();
    tm.tmAveCharWidth = f.averageWidth();
    tm.tmMaxCharWidth = f.maxWidth();
    tm.tmWeight = f.weight();
    *lptm = tm;
    return TRUE;
}
