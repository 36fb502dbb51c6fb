// wsprintfW with the phone's meaning of each conversion, and the bounded forms that must
// never write past the caller's buffer.
#include "platform/kernel/WideFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks formatted text, returned counts and the limits on what is written. This helper formats
// into a local array and returns the text, and the conversion table is built from its results. The
// tests of limits surround or follow the destination with canary characters and look at them after
// the call. The forms report a cut differently: wnsprintfW returns -1, while wsprintfW returns the
// number of characters it kept.
template <typename... Args>
std::wstring fmt(const wchar_t* format, Args... args) {
    wchar_t out[1024];
    const int n = wsprintfW(out, format, args...);
    EXPECT_EQ(n, static_cast<int>(std::wcslen(out))) << format;
    return out;
}

TEST(WideFormat, ConversionsFollowThePhone) {
    const HRESULT hr = E_INVALIDARG;
    const LONG negative = -5;
    const DWORD all = 0xFFFFFFFFu;
    // Some results need working out. %hd keeps the low 16 bits, so 70000 becomes 70000 - 65536 =
    // 4464. A width counts the sign, so -5 under %04d is -005. Exact halves round to the even
    // digit: 2.5 gives 2 and -1.25 gives -1.2. An unknown conversion such as %q leaves its letter,
    // and a lone % at the end vanishes.
    const struct {
        std::wstring got;
        const wchar_t* want;
    } cases[] = {
        {fmt(L"%s|%ls|%ws", L"wide", L"ls", L"ws"), L"wide|ls|ws"},
        {fmt(L"%hs|%S", "narrow", "cap"), L"narrow|cap"},
        {fmt(L"%s", static_cast<const wchar_t*>(nullptr)), L"(null)"},
        {fmt(L"%c%c%hc", L'\u00e9', L'x', 'y'), L"\u00e9xy"},
        {fmt(L"%d %i %d", 0, -42, 2147483647), L"0 -42 2147483647"},
        {fmt(L"%02d:%02d %02d %04d %04d", 7, 5, 123, 87, -5), L"07:05 123 0087 -005"},
        {fmt(L"[%5d][%-5d][%+d][% d]", 42, 42, 42, 42), L"[   42][42   ][+42][ 42]"},
        {fmt(L"%u %u", all, 0u), L"4294967295 0"},
        {fmt(L"%x %X %#x %08x", 0xbeefu, 0xbeefu, 255u, 0x1fu), L"beef BEEF 0xff 0000001f"},
        // 'l' is the phone's 32-bit long: DWORD, LONG and HRESULT arguments.
        {fmt(L"hr = 0x%lx %lX %08lx", hr, hr, DWORD{0x2a}), L"hr = 0x80070057 80070057 0000002a"},
        {fmt(L"%ld %lu", negative, all), L"-5 4294967295"},
        {fmt(L"%I64d %lld %I64u", -1234567890123LL, 9000000000LL, 18446744073709551615ULL),
         L"-1234567890123 9000000000 18446744073709551615"},
        {fmt(L"%hd %hu", 70000, 70000), L"4464 4464"},
        {fmt(L"%f %.2f %.0f %6.1f %-6.1f|", 1.5, 87.5, 2.5, 3.14159, -1.25), L"1.500000 87.50 2    3.1 -1.2  |"},
        {fmt(L"%.2f MHz", 87.5f), L"87.50 MHz"},
        {fmt(L"%*d|%-*d|%.*s", 4, 1, 3, 2, 2, L"abc"), L"   1|2  |ab"},
        {fmt(L"[%6s][%-6s][%.3s]", L"ab", L"ab", L"abcdef"), L"[    ab][ab    ][abc]"},
        {fmt(L"100%% %q %"), L"100% q "},
        {fmt(L"[TESSARO APP] CTessaroSettings::SetRegion() RegistrySetDWORD() FAILED hr = 0x%lx ", E_FAIL),
         L"[TESSARO APP] CTessaroSettings::SetRegion() RegistrySetDWORD() FAILED hr = 0x80004005 "},
        {fmt(L"Freq : [%d] RSSI : [%d]", 9830, 20), L"Freq : [9830] RSSI : [20]"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// A buffer with a canary after the first `size` characters.
struct Guarded {
    static constexpr wchar_t kCanary = static_cast<wchar_t>(0x5A5A5A5A);
    std::vector<wchar_t> storage;
    int size;
    // The 16 extra characters are the zone an overrun would land in, and they give even a size of
    // 0 a real buffer to point at.
    explicit Guarded(int n) : storage(static_cast<std::size_t>(n) + 16, kCanary), size(n) {}
    wchar_t* data() { return storage.data(); }
    bool canaryIntact() const {
        for (std::size_t i = static_cast<std::size_t>(size); i < storage.size(); ++i)
            if (storage[i] != kCanary) return false;
        return true;
    }
};

TEST(WideFormat, BoundedFormNeverWritesPastTheBuffer) {
    const std::wstring longText(300, L'x');
    const struct {
        int size;
        const wchar_t* format;
        // The count without the terminator, or -1 when the text was cut. A cut text still ends in
        // a terminator, so size 4 keeps 123 of 1234, and size 6 keeps ab and three x.
        int want;               // result
        const wchar_t* output;  // text left in the buffer
    } cases[] = {
        {8, L"%d", 4, L"1234"},
        {5, L"%d", 4, L"1234"},       // exact fit with the terminator
        {4, L"%d", -1, L"123"},       // cut by one
        {1, L"%d", -1, L""},
        {6, L"%100000d", -1, L"     "},
        {6, L"ab%sc", -1, L"abxxx"},
        {6, L"%.3f", -1, L"1234."},
    };
    for (const auto& c : cases) {
        Guarded buffer(c.size);
        int got = 0;
        // The argument must have the type the conversion reads, so it is chosen from the format:
        // the long text for %s, a double for f, otherwise an int.
        if (std::wstring(c.format).find(L"%s") != std::wstring::npos)
            got = wnsprintfW(buffer.data(), c.size, c.format, longText.c_str());
        else if (std::wstring(c.format).find(L'f') != std::wstring::npos)
            got = wnsprintfW(buffer.data(), c.size, c.format, 1234.5);
        else
            got = wnsprintfW(buffer.data(), c.size, c.format, 1234);
        EXPECT_EQ(got, c.want) << c.format << " into " << c.size;
        EXPECT_EQ(std::wstring(buffer.data()), c.output) << c.format << " into " << c.size;
        EXPECT_TRUE(buffer.canaryIntact()) << c.format << " into " << c.size;
    }

    // With size 0 there is no room even for a terminator, so the very first character must stay
    // untouched.
    Guarded none(0);
    EXPECT_EQ(wnsprintfW(none.data(), 0, L"abc"), -1);
    EXPECT_TRUE(none.canaryIntact());
    EXPECT_EQ(wnsprintfW(nullptr, 10, L"abc"), -1);
}

TEST(WideFormat, ArrayDestinationIsHeldToItsSize) {
    // A record path built from a folder name of outside origin, into a fixed buffer.
    struct {
        wchar_t path[24];
        // Same element type as the path and declared right after it, so a write past the path's 24
        // characters lands here.
        wchar_t canary[4];
    } s;
    std::fill(std::begin(s.canary), std::end(s.canary), Guarded::kCanary);
    const std::wstring folder(200, L'f');
    // 23 characters and the terminator fill the array. The folder name alone is longer, so nothing
    // of the file name remains.
    EXPECT_EQ(wsprintfW(s.path, L"%s\\RADIO-%04d.mp3", folder.c_str(), 3), 23);
    EXPECT_EQ(std::wstring(s.path), folder.substr(0, 23));
    for (wchar_t c : s.canary) EXPECT_EQ(c, Guarded::kCanary);
    // 3 characters of folder and 15 of \RADIO-0012.mp3 make 18.
    EXPECT_EQ(wsprintfW(s.path, L"%s\\RADIO-%04d.mp3", L"\\SD", 12), 18) << "a path that fits";
    EXPECT_STREQ(s.path, L"\\SD\\RADIO-0012.mp3");
}

TEST(WideFormat, UnboundedFormStopsAtTheSystemLimit) {
    const std::wstring huge(5000, L'y');
    Guarded buffer(1024);
    // A plain pointer carries no size, so the stop comes from the function's own limit of 1024
    // characters, terminator included. The buffer has exactly that size, which puts the canary
    // right behind the limit.
    EXPECT_EQ(wsprintfW(buffer.data(), L"%s", huge.c_str()), 1023);
    EXPECT_EQ(std::wstring(buffer.data()), huge.substr(0, 1023));
    EXPECT_TRUE(buffer.canaryIntact());
}

}  // namespace
