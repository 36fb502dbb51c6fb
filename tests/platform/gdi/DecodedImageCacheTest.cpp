// The imaging factory keeps what it decoded: the same bytes again are drawn from the kept
// pixels, different bytes never are, the memory kept stays within its bound, a file that
// does not decode is never kept, and the last factory's release empties the cache.
#include "platform/gdi/Imaging.h"
#include "tests/platform/gdi/Canvas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

using namespace tessaro::gdi;
using namespace tessaro::gdi::test;

namespace {

std::vector<std::uint8_t> fixture(const char* name) {
    const char* root = std::getenv("TESSARO_SOURCE");
    std::filesystem::path p = std::filesystem::path(root ? root : ".") / "tests/platform/gdi/fixtures" / name;
    std::ifstream in(p, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

IImagingFactory* openFactory() {
    IImagingFactory* f = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_ImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IImagingFactory,
                               reinterpret_cast<void**>(&f)),
              S_OK);
    return f;
}

// Draws the bytes through a new image over grey, scaled to 6x6; the pixels drawn, or
// nothing when the image cannot be made or drawn.
std::vector<std::uint32_t> drawn(IImagingFactory* f, const std::vector<std::uint8_t>& bytes) {
    IImage* image = nullptr;
    if (FAILED(f->CreateImageFromBuffer(bytes.data(), static_cast<UINT>(bytes.size()), &image))) return {};
    Canvas c(6, 6, RGB(100, 100, 100));
    RECT r{0, 0, 6, 6};
    HRESULT hr = image->Draw(c.dc(), &r, nullptr);
    image->Release();
    if (FAILED(hr)) return {};
    std::vector<std::uint32_t> px;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) px.push_back(c.rgb(x, y));
    return px;
}

TEST(DecodedImageCache, SameBytesDrawnFromTheKeptImageDifferentBytesNever) {
    IImagingFactory* f = openFactory();
    ASSERT_NE(f, nullptr);
    auto rgba = fixture("rgba2.png"), strip = fixture("strip153.png");
    ASSERT_FALSE(rgba.empty());
    ASSERT_FALSE(strip.empty());

    auto first = drawn(f, rgba);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(cachedDecodedImages(), 1u);
    EXPECT_EQ(drawn(f, rgba), first);
    EXPECT_EQ(cachedDecodedImages(), 1u);

    auto other = drawn(f, strip);
    ASSERT_FALSE(other.empty());
    EXPECT_NE(other, first);
    EXPECT_EQ(cachedDecodedImages(), 2u);
    EXPECT_EQ(drawn(f, strip), other);
    EXPECT_EQ(drawn(f, rgba), first);

    // An image made before the release keeps its pixels after it.
    IImage* kept = nullptr;
    ASSERT_EQ(f->CreateImageFromBuffer(rgba.data(), static_cast<UINT>(rgba.size()), &kept), S_OK);
    f->Release();
    EXPECT_EQ(cachedDecodedImages(), 0u);
    Canvas c(6, 6, RGB(100, 100, 100));
    RECT r{0, 0, 6, 6};
    EXPECT_EQ(kept->Draw(c.dc(), &r, nullptr), S_OK);
    EXPECT_EQ(c.rgb(0, 0), first[0]);
    kept->Release();

    // With no factory open, nothing is kept.
    EXPECT_EQ(cachedDecodedImages(), 0u);
}

TEST(DecodedImageCache, BoundedAndNeverKeepsWhatDoesNotDecode) {
    IImagingFactory* f = openFactory();
    ASSERT_NE(f, nullptr);
    auto rgba = fixture("rgba2.png"), strip = fixture("strip153.png"), bad = fixture("badcrc.png");

    // A file whose header reads but whose pixels do not decode fails at every draw.
    EXPECT_TRUE(drawn(f, bad).empty());
    EXPECT_TRUE(drawn(f, bad).empty());
    EXPECT_EQ(cachedDecodedImages(), 0u);

    // Room for about one small image: the least recently used goes.
    setDecodedImageCacheLimit(400);
    auto first = drawn(f, rgba);
    EXPECT_EQ(cachedDecodedImages(), 1u);
    auto other = drawn(f, strip);  // larger than the whole bound: drawn, not kept
    ASSERT_FALSE(other.empty());
    EXPECT_EQ(cachedDecodedImages(), 1u);
    EXPECT_EQ(drawn(f, rgba), first);
    setDecodedImageCacheLimit(0);
    EXPECT_EQ(cachedDecodedImages(), 0u);
    EXPECT_EQ(drawn(f, rgba), first);
    EXPECT_EQ(cachedDecodedImages(), 0u);
    setDecodedImageCacheLimit(8u << 20);
    f->Release();
}

}  // namespace
