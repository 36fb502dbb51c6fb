// The skin as the program receives it: every image the screens name is listed in the
// manifest, embedded, decodes with the program's own codecs at the size and depth the
// screens expect, and uses the transparent key only where the background must show.
#include "platform/gdi/ImageCodec.h"
#include "platform/resources/Resources.h"
#include "tests/resources/skin/KeyCheck.h"
#include "tests/resources/skin/ManifestReader.h"
#include "tests/resources/skin/SkinFiles.h"
#include "tests/resources/skin/SkinTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

namespace skin_test {
namespace {

namespace fs = std::filesystem;
using tessaro::gdi::DecodedImage;

// The environment variable wins over the path compiled in, so a built test can be pointed at
// another source tree.
fs::path sourceRoot() {
    const char* s = std::getenv("TESSARO_SOURCE");
    return s ? fs::path(s) : fs::path(TESSARO_SOURCE_DIR);
}

// These words are also the manifest's type words. Lookups in a Listing pair them with the id, so a
// changed spelling here would make every image of that kind look unlisted.
const char* typeWord(Kind k) { return k == Kind::Bitmap ? "BITMAP" : k == Kind::Png ? "PNG" : "ICON"; }

std::string name(const Expected& e) { return std::string(typeWord(e.kind)) + " " + std::to_string(e.id); }

using Listing = std::map<std::pair<std::string, int>, fs::path>;

Listing listing(const fs::path& manifest) {
    Listing out;
    // Assignment through the key means a type and id listed twice keep the later path, without a
    // failure.
    for (const auto& entry : readManifest(manifest)) out[{entry.type, entry.id}] = entry.path;
    return out;
}

Listing applicationListing() { return listing(sourceRoot() / "resources" / "manifest"); }

Listing toolListing() {
    // The tool's own manifest includes the icon's once it exists; until then the icon's
    // manifest stands alone.
    const fs::path folder = sourceRoot() / "tools" / "diag" / "resources";
    return listing(fs::exists(folder / "manifest") ? folder / "manifest" : folder / "skin" / "manifest");
}

// Aggregate initialisation: the values must stay in the member order of Pixels, which is width,
// height, argb.
Pixels pixelsOf(const DecodedImage& image) { return {image.width, image.height, image.pixels}; }

// Decodes an image file as the program does: BITMAP through the BMP codec, PNG through the
// PNG codec, ICON as LoadIconW does (any image file, recognised by its signature).
DecodedImage decodeFile(const Expected& e, const std::vector<std::uint8_t>& bytes, std::string* error) {
    const auto result = e.kind == Kind::Bitmap ? tessaro::gdi::decodeBmp(bytes)
                        : e.kind == Kind::Png  ? tessaro::gdi::decodePng(bytes)
                                               : tessaro::gdi::decodeImage(bytes);
    // Written only on failure. Callers pass in an empty string and take a string that is still
    // empty as success.
    if (!result.ok) *error = result.error;
    return result.image;
}

// Compares table and manifest in both directions: each table row must be listed with an existing
// file of the right extension, and each listed image must have a table row. The set collects the
// table's keys for the second direction.
void expectListedAndPresent(const std::vector<Expected>& table, const Listing& listed) {
    std::set<std::pair<std::string, int>> expected;
    for (const auto& e : table) {
        expected.insert({typeWord(e.kind), e.id});
        const auto it = listed.find({typeWord(e.kind), e.id});
        if (it == listed.end()) {
            ADD_FAILURE() << name(e) << " is not in the manifest";
            // The checks below need the entry's path, so a missing row is reported once and
            // skipped.
            continue;
        }
        EXPECT_TRUE(fs::is_regular_file(it->second)) << name(e) << ": no file " << it->second;
        // Icons are expected as .png files too, not .ico; decodeFile hands them to the codec entry
        // point that goes by signature.
        const std::string suffix = e.kind == Kind::Bitmap ? ".bmp" : ".png";
        EXPECT_EQ(it->second.extension(), suffix) << name(e);
    }
    for (const auto& [key, path] : listed) {
        // Entries of other types are passed over, so a manifest may carry resources that are not
        // images.
        if (key.first == "BITMAP" || key.first == "PNG" || key.first == "ICON") {
            EXPECT_TRUE(expected.count(key)) << key.first << " " << key.second << " (" << path
                                             << ") is listed but no screen uses it";
        }
    }
}

TEST(Skin, EveryImageIsListedWithItsFile) {
    expectListedAndPresent(applicationImages(), applicationListing());
    expectListedAndPresent(toolImages(), toolListing());
}

TEST(Skin, TheProgramEmbedsTheListedFiles) {
    const Listing listed = applicationListing();
    for (const auto& e : applicationImages()) {
        const auto type = e.kind == Kind::Bitmap ? tessaro::resources::Type::Bitmap
                          : e.kind == Kind::Png  ? tessaro::resources::Type::Png
                                                 : tessaro::resources::Type::Icon;
        const auto embedded = tessaro::resources::find(type, static_cast<UINT>(e.id));
        // ASSERT ends the test here because the lines below dereference the optional; the iterator
        // is guarded the same way before use.
        ASSERT_TRUE(embedded.has_value()) << name(e) << " is not embedded";
        const auto it = listed.find({typeWord(e.kind), e.id});
        ASSERT_NE(it, listed.end()) << name(e);
        const auto file = readFile(it->second);
        // The form of std::equal with two end iterators also compares lengths, so an embedded copy
        // that is cut short or has extra bytes fails.
        EXPECT_TRUE(std::equal(embedded->begin(), embedded->end(), file.begin(), file.end())) << name(e);
    }
}

// Uses EXPECT throughout, so one run reports every image that is wrong and each property that
// differs. A file that cannot be read reaches the codec as an empty buffer.
void expectDecodesAsTabled(const std::vector<Expected>& table, const Listing& listed) {
    for (const auto& e : table) {
        const auto it = listed.find({typeWord(e.kind), e.id});
        if (it == listed.end()) continue;  // reported by the listing test
        std::string error;
        const DecodedImage image = decodeFile(e, readFile(it->second), &error);
        EXPECT_TRUE(error.empty()) << name(e) << ": " << error;
        EXPECT_EQ(image.width, e.width) << name(e);
        EXPECT_EQ(image.height, e.height) << name(e);
        EXPECT_EQ(image.fileBitsPerPixel, e.bits) << name(e);
    }
}

TEST(Skin, EveryImageDecodesAtItsSizeAndDepth) {
    expectDecodesAsTabled(applicationImages(), applicationListing());
    expectDecodesAsTabled(toolImages(), toolListing());
}

TEST(Skin, KeyColourOnlyWhereTheBackgroundShowsThrough) {
    const Listing listed = applicationListing();
    // Guards against a skin that passes merely because it has no key at all. The table has 71
    // Keyed rows: 28 written singly, 14 and 5 from the loops, and 24 button states. More than 60
    // of them must contain a key pixel.
    int keyedWithKey = 0;
    for (const auto& e : applicationImages()) {
        const auto it = listed.find({typeWord(e.kind), e.id});
        if (it == listed.end()) continue;
        std::string error;
        const DecodedImage image = decodeFile(e, readFile(it->second), &error);
        if (!error.empty()) continue;  // reported by the decode test
        const KeyReport report = checkKey(pixelsOf(image));
        // Faults matter only for Keyed images; the other two kinds must have no key pixel whatever
        // its surroundings. The failure message is built only when the check fails, so front() is
        // not called on an empty list.
        switch (e.drawn) {
            case Drawn::Opaque:
                EXPECT_EQ(report.keyPixels, 0) << name(e) << " is drawn opaque, so a key pixel would show";
                break;
            case Drawn::Keyed:
                if (report.keyPixels > 0) ++keyedWithKey;
                EXPECT_TRUE(report.faults.empty()) << name(e) << ": " << report.faults.front()
                                                   << " (" << report.faults.size() << " in all)";
                break;
            case Drawn::Alpha:
                EXPECT_EQ(report.keyPixels, 0) << name(e) << " carries alpha and needs no key";
                break;
        }
    }
    // buttons, frames and icons are shapes on a background: nearly all of them use the key
    EXPECT_GT(keyedWithKey, 60);
}

// In premultiplied pixels each colour is already scaled by alpha and cannot exceed it. White at
// alpha 128 is stored as 128, 128, 128; left at 255 it would fail the comparison below.
TEST(Skin, DeleteButtonsCarryRealPremultipliedAlpha) {
    const Listing listed = applicationListing();
    for (int id : {364, 365}) {
        const Expected e{Kind::Bitmap, id, 53, 49, 32, Drawn::Alpha};
        std::string error;
        // at() throws if the manifest lacks the bitmap, which fails the test before anything is
        // decoded.
        const DecodedImage image = decodeFile(e, readFile(listed.at({"BITMAP", id})), &error);
        ASSERT_TRUE(error.empty()) << error;
        // All three counts must end above zero. An image that is opaque throughout would satisfy
        // the colour check yet carry no useful alpha, and one with only 0 and 255 would have no
        // soft edge.
        int clear = 0, partial = 0, solid = 0;
        for (std::uint32_t p : image.pixels) {
            const unsigned a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            ASSERT_TRUE(r <= a && g <= a && b <= a) << "BITMAP " << id << ": colour above its alpha";
            (a == 0 ? clear : a == 255 ? solid : partial)++;
        }
        EXPECT_GT(clear, 0) << id;
        EXPECT_GT(partial, 0) << id;
        EXPECT_GT(solid, 0) << id;
    }
}

TEST(Skin, PngsAreCheapToDecode) {
    const Listing listed = applicationListing();
    for (const auto& e : applicationImages()) {
        // Icons stay in, since their files are held to the same PNG layout.
        if (e.kind == Kind::Bitmap) continue;
        const PngLayout png = inspectPng(readFile(listed.at({typeWord(e.kind), e.id})));
        ASSERT_TRUE(png.error.empty()) << name(e) << ": " << png.error;
        EXPECT_EQ(png.bitDepth, 8) << name(e);
        EXPECT_EQ(png.colourType, 6) << name(e) << " should be RGBA";
        // Only the chunks needed for an RGBA picture are allowed; text, gamma or other extras
        // would be bytes to carry and step over.
        for (const auto& chunk : png.chunks)
            EXPECT_TRUE(chunk == "IHDR" || chunk == "IDAT" || chunk == "IEND") << name(e) << " carries " << chunk;
        // Filter 0 stores a row's bytes as they are, so the decoder has no prediction to undo.
        // ASSERT stops at the first bad row instead of reporting every row of the image.
        for (size_t row = 0; row < png.rowFilters.size(); ++row)
            ASSERT_EQ(png.rowFilters[row], 0) << name(e) << " row " << row << " is not filter None";
    }
}

// The checker itself: a grey disc on the key, its edge blended towards black (clean) or
// towards magenta (the fault), and a single key pixel left inside the disc.
TEST(Skin, KeyCheckFindsFringesAndStrayKeys) {
    // Draws on a 12 by 12 field of key colour, centred on (6, 6), by squared distance. Below the
    // centre, (6, 9) has 9 and is grey, (6, 10) has 16 and lies in the blended ring, and (6, 11)
    // has 25 and stays key.
    auto disc = [](std::uint32_t edgeTowards, bool hole) {
        Pixels p{12, 12, std::vector<std::uint32_t>(144, 0xFFFF00FFu)};
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 12; ++x) {
                const int d2 = (x - 6) * (x - 6) + (y - 6) * (y - 6);
                if (d2 <= 9) p.argb[y * 12 + x] = 0xFF808080u;
                else if (d2 <= 20) {  // half grey, half the colour the edge blends towards
                    // Towards black each channel becomes 0x80 / 2 = 0x40, an even grey. Towards
                    // magenta red and blue become 0xBF and green 0x40, a gap of 127 that
                    // isMagentaBlend accepts.
                    const std::uint32_t r = (0x80 + ((edgeTowards >> 16) & 0xFF)) / 2;
                    const std::uint32_t g = (0x80 + ((edgeTowards >> 8) & 0xFF)) / 2;
                    const std::uint32_t b = (0x80 + (edgeTowards & 0xFF)) / 2;
                    p.argb[y * 12 + x] = 0xFF000000u | (r << 16) | (g << 8) | b;
                }
            }
        }
        // The centre's eight neighbours are at squared distance 1 or 2, so all are grey and the
        // pixel counts as stray. They touch a key pixel now, but being grey they add no fringe.
        if (hole) p.argb[6 * 12 + 6] = 0xFFFF00FFu;
        return p;
    };
    struct Case { std::uint32_t towards; bool hole; bool fringe; bool stray; };
    const Case cases[] = {
        {0xFF000000u, false, false, false},
        {0xFFFF00FFu, false, true, false},
        {0xFF000000u, true, false, true},
    };
    // Each case checks both flags, so a fault reported under the wrong heading fails as well as
    // one that is missed.
    for (const auto& c : cases) {
        const KeyReport r = checkKey(disc(c.towards, c.hole));
        bool fringe = false, stray = false;
        // rfind from position 0 matches only at the start of the text; the conditional then picks
        // which flag to set.
        for (const auto& f : r.faults) (f.rfind("fringe", 0) == 0 ? fringe : stray) = true;
        EXPECT_EQ(fringe, c.fringe) << std::hex << c.towards << " hole " << c.hole;
        EXPECT_EQ(stray, c.stray) << std::hex << c.towards << " hole " << c.hole;
        EXPECT_GT(r.keyPixels, 0);
    }
}

}  // namespace
}  // namespace skin_test
