// Inside the drawing layer: a font face at one size (FreeType), found through fontconfig,
// with its glyphs rendered once and kept.
#pragma once

#include "platform/gdi/Gdi.h"

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessaro::gdi {

struct Glyph {
    int advance = 0;  // pixels to the next pen position
    int left = 0;     // bitmap offset from the pen position
    int top = 0;      // rows of the bitmap above the baseline
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage;  // width * height, 0..255, then kCoverageSlack zeros
};

class FontFace {
public:
    // The face for a logical font, shared by every font of the same file and size; null
    // when no face at all can be opened.
    static std::shared_ptr<FontFace> forLogFont(const LOGFONTW& logFont);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    int cellHeight() const { return ascent_ + descent_; }
    int ascent() const { return ascent_; }
    int descent() const { return descent_; }
    int averageWidth() const { return averageWidth_; }
    int maxWidth() const { return maxWidth_; }
    int weight() const { return weight_; }
    const std::string& file() const { return file_; }

    // Guards the glyph cache and the FreeType face; hold it across glyph() calls.
    std::mutex& lock() { return lock_; }
    const Glyph& glyph(wchar_t c);

private:
    struct Impl;
    FontFace() = default;
    std::mutex lock_;
    std::unique_ptr<Impl> impl_;
    std::unordered_map<wchar_t, Glyph> glyphs_;  // nodes stay put, so ascii_ may point in
    // The characters a screen's text is made of, found without hashing: a paint looks up
    // every glyph of every line two or three times.
    std::array<const Glyph*, 128> ascii_{};
    int ascent_ = 0;
    int descent_ = 0;
    int averageWidth_ = 0;
    int maxWidth_ = 0;
    int weight_ = FW_NORMAL;
    std::string file_;
};

// The font file fontconfig gives for a family and weight ("Tahoma" is looked for among
// the wine fonts too), or empty when that family is not installed.
std::string findFontFile(const std::string& family, bool bold);

}  // namespace tessaro::gdi
