// Fonts and text: the phone's face really found, Windows cell heights, alignment,
// vertical centring, word breaks, ellipses and prefixes.
#include "platform/gdi/FontFace.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/TextLayout.h"
#include "tests/platform/gdi/Canvas.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tessaro::gdi;
using namespace tessaro::gdi::test;

namespace {

// Draws text in Tahoma on black canvases and judges it by the box around its ink, by pixel colours
// and by the reported metrics. Most drawing tests hold a Font, which owns the handle made by
// tahoma, and pass it to ink, which selects it, draws and measures. Line breaking and ellipses are
// checked apart from real glyphs, by calling layoutText with a made-up character width. Where a
// Font is declared before its Canvas, it is destroyed after it, so the DC is gone before the font
// is deleted.
HFONT tahoma(int height, int weight) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    std::wcscpy(lf.lfFaceName, L"Tahoma");
    return CreateFontIndirectW(&lf);
}

struct Font {
    Font(int h, int w) : font(tahoma(h, w)) {}
    ~Font() { DeleteObject(font); }
    HFONT font;
};

bool endsWith(const std::wstring& s, const std::wstring& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// White text on black in a canvas; returns the ink bounding box.
RECT ink(Canvas& c, HFONT font, const wchar_t* text, RECT box, UINT format) {
    // The font stays selected when ink returns, so it must outlive its use by this canvas.
    SelectObject(c.dc(), font);
    SetBkMode(c.dc(), TRANSPARENT);
    SetTextColor(c.dc(), RGB(255, 255, 255));
    // box is a copy, so the caller's rectangle keeps its values whatever DrawTextW does to it.
    DrawTextW(c.dc(), text, -1, &box, format);
    RECT bounds;
    // Counts everything that is not black on the whole canvas, so the canvas must be black before
    // the call. If nothing was drawn, the box comes back inside out.
    c.countNot(0, c.all(), &bounds);
    return bounds;
}

TEST(Fonts, TahomaIsFoundAndWeightChoosesTheFace) {
    struct Case {
        int weight;
        const wchar_t* file;
    } cases[] = {{400, L"/tahoma.ttf"}, {500, L"/tahoma.ttf"}, {600, L"/tahomabd.ttf"}, {700, L"/tahomabd.ttf"}};
    // The change to the bold file has to fall between weights 500 and 600; there is no separate
    // face for the weights in between.
    for (const auto& k : cases) {
        Font f(15, k.weight);
        // A failure prints the length of the path, since a wide string cannot be written to this
        // narrow stream.
        EXPECT_TRUE(endsWith(fontFile(f.font), k.file)) << k.weight << " " << fontFile(f.font).size();
    }
}

TEST(Fonts, AMissingFamilyIsNotTakenForFontconfigsNearestFace) {
    // fontconfig answers every query with some face; only the family asked for counts.
    EXPECT_EQ(findFontFile("No Such Family Anywhere", false), "");
    EXPECT_NE(findFontFile("DejaVu Sans", false), "");
    // A face the phone does not have is drawn in its own face, Tahoma.
    LOGFONTW lf{};
    lf.lfHeight = 17;
    std::wcscpy(lf.lfFaceName, L"No Such Family Anywhere");
    HFONT f = CreateFontIndirectW(&lf);
    EXPECT_TRUE(endsWith(fontFile(f), L"/tahoma.ttf"));
    LOGFONTW back{};
    // Reading the font back must give the name that was asked for, even though another face draws
    // it.
    ASSERT_EQ(GetObject(f, sizeof back, &back), static_cast<int>(sizeof back));
    EXPECT_EQ(std::wstring(back.lfFaceName), L"No Such Family Anywhere");
    DeleteObject(f);
}

TEST(Fonts, PositiveHeightIsTheCellHeight) {
    Canvas c(10, 10, 0);
    struct Case {
        int height, ascent;
    } cases[] = {{15, 12}, {17, 14}, {20, 17}, {25, 21}};
    for (const auto& k : cases) {
        Font f(k.height, 400);
        SelectObject(c.dc(), f.font);
        TEXTMETRICW tm{};
        ASSERT_TRUE(GetTextMetricsW(c.dc(), &tm));
        // A positive lfHeight covers ascent plus descent: height 15 with ascent 12 leaves 3 for
        // the descent.
        EXPECT_EQ(tm.tmHeight, k.height);
        EXPECT_EQ(tm.tmAscent, k.ascent);
        SIZE sz{};
        ASSERT_TRUE(GetTextExtentPoint32W(c.dc(), L"87.5 MHz", 8, &sz));
        EXPECT_EQ(sz.cy, k.height);
        if (k.height == 25) {
            EXPECT_GE(sz.cx, 84);
            EXPECT_LE(sz.cx, 87);
        }
        // This Canvas outlives the Font made in the loop, so the font is selected out before its
        // destructor deletes it.
        SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
    }
}

TEST(Text, RightAlignedTrailingBlankEndsOneBlankBeforeTheEdge) {
    Font f(20, 600);
    Canvas c(120, 40, 0), shifted(120, 40, 0);
    SelectObject(c.dc(), f.font);
    SIZE blank{};
    GetTextExtentPoint32W(c.dc(), L" ", 1, &blank);
    // With a blank this wide, dropping it would move the text visibly and the comparison below
    // would fail.
    ASSERT_GT(blank.cx, 2);
    // "87.5 " against the right edge 100 draws exactly what "87.5" does against 100 - blank.
    RECT b = ink(c, f.font, L"87.5 ", RECT{0, 0, 100, 40}, DT_SINGLELINE | DT_RIGHT | DT_VCENTER);
    // Moving the right edge left by one blank leaves "87.5" where the trailing blank would have
    // pushed it.
    RECT s = ink(shifted, f.font, L"87.5", RECT{0, 0, 100 - blank.cx, 40}, DT_SINGLELINE | DT_RIGHT | DT_VCENTER);
    EXPECT_TRUE(EqualRect(&b, &s));
    EXPECT_LT(b.right, 100 - blank.cx + 1);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) ASSERT_EQ(c.rgb(x, y), shifted.rgb(x, y)) << x << "," << y;
}

TEST(Text, CentredHorizontallyAndVertically) {
    Font f(15, 700);
    Canvas c(80, 60, 0);
    RECT box{10, 10, 66, 48};
    // O and H have equal side bearings, so their ink is centred like their advances.
    RECT b = ink(c, f.font, L"OHO", box, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    // The gaps between box and ink on each side; a difference of up to 2 pixels is accepted.
    int left = b.left - box.left, right = box.right - b.right;
    EXPECT_LE(std::abs(left - right), 2) << left << " " << right;
    // The cell (ascent 12 + descent 3) sits centred: top at 10 + (38 - 15) / 2 = 21, so the
    // baseline is at 33 and the capitals stand on it.
    EXPECT_GE(b.top, 21);
    // The bottom is exclusive, so ink ending on the row above baseline 33 gives 33. The extra
    // pixel leaves room for the round O reaching just below the baseline.
    EXPECT_LE(b.bottom, 34);
    EXPECT_GE(b.bottom, 33);
    // Without DT_SINGLELINE, DT_VCENTER does nothing: the text sits at the top.
    Canvas top(80, 60, 0);
    RECT t = ink(top, f.font, L"FM 1", box, DT_CENTER | DT_VCENTER);
    // Ink starting this close to the box top at 10 rules out centring, which would put the cell
    // top at 21.
    EXPECT_LT(t.top, 14);
}

TEST(Text, ColourAndOpaqueBackground) {
    Font f(25, 500);
    Canvas c(120, 40, RGB(0, 0, 0));
    SelectObject(c.dc(), f.font);
    SetTextColor(c.dc(), RGB(20, 125, 206));
    SetBkMode(c.dc(), OPAQUE);
    SetBkColor(c.dc(), RGB(9, 9, 9));
    RECT box{0, 0, 120, 40};
    DrawTextW(c.dc(), L"I", 1, &box, DT_SINGLELINE | DT_NOPREFIX);
    SIZE sz{};
    GetTextExtentPoint32W(c.dc(), L"I", 1, &sz);
    int full = 0, background = 0;
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < sz.cx; ++x) {
            // Each comparison adds 0 or 1. Partly covered edge pixels match neither colour and are
            // left out of both counts.
            full += c.rgb(x, y) == 0x147DCEu;
            background += c.rgb(x, y) == 0x090909u;
        }
    EXPECT_GT(full, 20);        // the stem is fully covered, in the text colour
    EXPECT_GT(background, 40);  // the rest of the cell has the background colour
    // The opaque background covers the text cell, not the whole box: right of the measured width
    // and below row 25 the canvas stays black.
    EXPECT_EQ(c.countNot(0, RECT{sz.cx, 0, 120, 40}), 0);
    EXPECT_EQ(c.countNot(0, RECT{0, 25, 120, 40}), 0);
}

TEST(Text, ClipsToTheBoxAndDrawsNothingWithoutAFont) {
    Font f(25, 500);
    Canvas c(200, 40, 0);
    RECT box{10, 5, 40, 20};
    // The box is 30 by 15 pixels, smaller than the 25-pixel cell, so the text has to be clipped at
    // the right and at the bottom.
    RECT b = ink(c, f.font, L"107.95 MHz", box, DT_SINGLELINE);
    EXPECT_GE(b.left, 10);
    EXPECT_LE(b.right, 40);
    EXPECT_LE(b.bottom, 20);
    // A font deleted before selection is a bad handle; a DC keeps its last good font.
    HFONT gone = tahoma(15, 400);
    DeleteObject(gone);
    Canvas d(50, 20, 0);
    // A refused selection returns null instead of the previous font.
    EXPECT_EQ(SelectObject(d.dc(), gone), nullptr);
    RECT r{0, 0, 50, 20};
    EXPECT_EQ(DrawTextW(nullptr, L"x", 1, &r, 0), 0);
    EXPECT_EQ(d.countNot(0, d.all()), 0);
}

TEST(Text, ExtTextOutFillsAndClipsToItsRectangle) {
    Font f(20, 400);
    Canvas c(100, 30, RGB(0, 0, 0));
    SelectObject(c.dc(), f.font);
    SetBkColor(c.dc(), RGB(0, 0, 90));
    SetTextColor(c.dc(), RGB(255, 255, 255));
    RECT r{5, 5, 30, 25};
    ASSERT_TRUE(ExtTextOutW(c.dc(), 5, 5, ETO_OPAQUE | ETO_CLIPPED, &r, L"WWWW", 4, nullptr));
    RECT box;
    // Background and glyphs both count as not black, so the total is the full 25 by 20 rectangle.
    // The matching box shows that no letter spilled out of it.
    EXPECT_EQ(c.countNot(0, c.all(), &box), 25 * 20);
    EXPECT_TRUE(EqualRect(&box, &r));
    // 0x00005A is the background, blue 90, so what differs from it inside the rectangle is text.
    EXPECT_GT(c.countNot(0x00005Au, r), 20);  // some text ink inside
}

TEST(Text, WordEllipsisCutsAtAWordInsideTheBox) {
    Font f(15, 700);
    Canvas c(200, 30, 0);
    RECT box{0, 0, 100, 30};
    RECT b = ink(c, f.font, L"Radio Europa Nostalgie Plus", box, DT_WORD_ELLIPSIS | DT_SINGLELINE | DT_VCENTER);
    EXPECT_LE(b.right, 100);
    // The cut must also leave a fair part of the line, so that nearly empty output does not pass.
    EXPECT_GT(b.right, 40);
}

// Layout with every character 10 pixels wide.
std::vector<std::wstring> lay(const wchar_t* text, UINT format, int width) {
    // The fixed width makes expected breaks countable by hand and independent of any font.
    auto lines = layoutText(text, format, width, [](std::wstring_view s) { return static_cast<int>(s.size()) * 10; });
    std::vector<std::wstring> out;
    for (auto& l : lines) out.push_back(l.text);
    return out;
}

TEST(TextLayout, BreaksEllipsesAndPrefixes) {
    using V = std::vector<std::wstring>;
    // A line may fill the width exactly: "one two" is 70 of 70. At 130, "Radio Europa..." needs
    // 150, so the word cut goes back to "Radio...", while the end cut keeps 10 characters plus the
    // dots. A single word too long for the width is cut between characters by the word ellipsis,
    // but left whole by word breaking.
    struct Case {
        const wchar_t* text;
        UINT format;
        int width;
        V lines;
    } cases[] = {
        {L"one two three", DT_WORDBREAK, 70, V{L"one two", L"three"}},
        {L"one two three", DT_WORDBREAK, 200, V{L"one two three"}},
        {L"one   two", DT_WORDBREAK, 40, V{L"one", L"two"}},
        {L"Channel list is empty\nPress it", DT_WORDBREAK, 130, V{L"Channel list", L"is empty", L"Press it"}},
        {L"averyveryverylongword x", DT_WORDBREAK, 50, V{L"averyveryverylongword", L"x"}},
        {L"a\r\nb", 0, 100, V{L"a", L"b"}},
        {L"a\nb", DT_SINGLELINE, 100, V{L"ab"}},
        {L"Radio Europa Plus", DT_WORD_ELLIPSIS | DT_SINGLELINE, 130, V{L"Radio..."}},
        {L"Radio Europa Plus", DT_END_ELLIPSIS | DT_SINGLELINE, 130, V{L"Radio Euro..."}},
        {L"Nostalgieradio", DT_WORD_ELLIPSIS | DT_SINGLELINE, 80, V{L"Nosta..."}},
        {L"short", DT_WORD_ELLIPSIS | DT_SINGLELINE, 80, V{L"short"}},
        {L"R&&B &Rock", DT_SINGLELINE, 200, V{L"R&B Rock"}},
        {L"R&&B &Rock", DT_SINGLELINE | DT_NOPREFIX, 200, V{L"R&&B &Rock"}},
        {L"", DT_WORDBREAK, 50, V{L""}},
    };
    for (const auto& k : cases) EXPECT_EQ(lay(k.text, k.format, k.width), k.lines) << std::wstring(k.text).size();
    auto marked = layoutText(L"&Scan", DT_SINGLELINE, 100, [](std::wstring_view s) { return static_cast<int>(s.size()); });
    // The underline index refers to the text after the ampersand is removed, so S is at 0.
    EXPECT_EQ(marked[0].underline, 0);
}

TEST(Text, WordBreakDrawsLinesOneCellApartAndCalcRect) {
    Font f(17, 400);
    Canvas c(120, 80, 0);
    RECT box{0, 0, 60, 80};
    SelectObject(c.dc(), f.font);
    // DT_CALCRECT writes the measured size into its rectangle, so it gets a copy and box keeps its
    // full height for the drawing.
    RECT calc = box;
    // Returns the height of two 17-pixel lines. This call only measures, so the canvas is still
    // black when ink draws on it.
    EXPECT_EQ(DrawTextW(c.dc(), L"Turn radio on", -1, &calc, DT_WORDBREAK | DT_CALCRECT), 2 * 17);
    EXPECT_EQ(calc.bottom, 34);
    RECT b = ink(c, f.font, L"Turn radio on", box, DT_WORDBREAK);
    // Ink below row 17 shows that the second line was really drawn.
    EXPECT_GT(b.bottom, 17);
    EXPECT_LE(b.bottom, 34);
    EXPECT_LE(b.right, 60);
}

}  // namespace
