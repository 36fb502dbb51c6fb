// wsprintfW on a 32-bit wchar_t, with the phone's meaning of each conversion: %s is a
// wide string, %hs (and %S) a narrow one, and 'l' means the 32-bit long of the phone, so
// %ld/%lx read a 32-bit value; %I64d/%lld read 64 bits.
#include "platform/kernel/WideFormat.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <type_traits>

namespace {

// Counted in wide characters with the terminator, so the longest result is 1023 characters.
constexpr int kWsprintfLimit = 1024;

// Writes into the caller's buffer and never past it; remembers whether output was cut.
class Output {
public:
    Output(wchar_t* buffer, int capacity) : m_buffer(buffer), m_capacity(capacity) {}

    void put(wchar_t c) {
        // One cell stays free for the terminator: with capacity 4 the fourth character is dropped
        // and sets m_cut. The capacity must be at least 1 for finish() to have room, which both
        // creators of an Output check first.
        if (m_length + 1 < m_capacity) {
            m_buffer[m_length++] = c;
        } else {
            m_cut = true;
        }
    }
    void repeat(wchar_t c, int count) {
        for (int i = 0; i < count; ++i) put(c);
    }
    int finish() {
        m_buffer[m_length] = L'\0';
        return m_length;
    }
    bool cut() const { return m_cut; }

private:
    wchar_t* m_buffer;
    int m_capacity;
    int m_length = 0;
    bool m_cut = false;
};

// One parsed conversion. A precision of -1 means none was given, which differs from an explicit 0:
// that one prints no digits for the value 0 and no characters of a string.
struct Spec {
    bool left = false;
    bool zero = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    int width = 0;
    int precision = -1;
    enum class Size { Normal, Short, Long32, Long64 } size = Size::Normal;
};

// Pads a finished field of `length` characters produced by `emit`.
template <typename Emit>
void padded(Output& out, const Spec& spec, int length, Emit emit) {
    // The padding is worked out before emit runs, so length must be exactly the number of
    // characters emit will put.
    const int pad = spec.width > length ? spec.width - length : 0;
    if (!spec.left) out.repeat(L' ', pad);
    emit();
    if (spec.left) out.repeat(L' ', pad);
}

// Sign and magnitude come separately so that one routine serves signed and unsigned values. For
// %+06d and 42 there are n = 2 digits and a prefixLength of 1, so zeros = 6 - 1 - 2 = 3 and the
// output is +00042.
void putInteger(Output& out, const Spec& spec, std::uint64_t magnitude, bool negative, unsigned base, bool upper) {
    // Room enough for any 64-bit value: at most 20 digits in base 10 and 16 in base 16. They are
    // stored lowest digit first and emitted backwards.
    wchar_t digits[32];
    int n = 0;
    const wchar_t* set = upper ? L"0123456789ABCDEF" : L"0123456789abcdef";
    do {
        digits[n++] = set[magnitude % base];
        magnitude /= base;
    } while (magnitude != 0);
    // An explicit precision of 0 prints nothing for the value 0.
    if (spec.precision == 0 && n == 1 && digits[0] == L'0') n = 0;

    wchar_t sign = 0;
    if (negative) sign = L'-';
    else if (spec.plus && base == 10) sign = L'+';
    else if (spec.space && base == 10) sign = L' ';
    // The prefix does not depend on the value, so %#x of 0 prints 0x0.
    const wchar_t* prefix = (spec.alternate && base == 16) ? (upper ? L"0X" : L"0x") : L"";
    const int prefixLength = static_cast<int>(std::wcslen(prefix)) + (sign ? 1 : 0);

    // Zeros go between the prefix and the digits. The zero flag counts only without '-' and
    // without a precision: %08.3d of 5 gives 005 after five spaces.
    int zeros = spec.precision > n ? spec.precision - n : 0;
    if (spec.zero && !spec.left && spec.precision < 0 && spec.width > prefixLength + n)
        zeros = spec.width - prefixLength - n;
    const int length = prefixLength + zeros + n;
    padded(out, spec, length, [&] {
        if (sign) out.put(sign);
        for (const wchar_t* p = prefix; *p; ++p) out.put(*p);
        out.repeat(L'0', zeros);
        while (n > 0) out.put(digits[--n]);
    });
}

template <typename Char>
void putString(Output& out, const Spec& spec, const Char* text) {
    static const Char kNull[] = {'(', 'n', 'u', 'l', 'l', ')', 0};
    // A null argument prints as text and still obeys width and precision.
    if (!text) text = kNull;
    int length = 0;
    while (text[length] && (spec.precision < 0 || length < spec.precision)) ++length;
    padded(out, spec, length, [&] {
        // The step through the unsigned type keeps a narrow byte above 0x7F from turning negative:
        // 0xE9 becomes U+00E9. Narrow text is widened byte by byte, not decoded as UTF-8.
        for (int i = 0; i < length; ++i) out.put(static_cast<wchar_t>(static_cast<std::make_unsigned_t<Char>>(text[i])));
    });
}

// Rebuilds a narrow format and leaves digits, sign and padding to snprintf, so padded() is not
// used here. Width and precision travel as arguments; %-8.2f becomes %-*.*f with 8 and 2.
void putFloating(Output& out, const Spec& spec, double value, char conversion) {
    char format[32];
    char* f = format;
    *f++ = '%';
    if (spec.left) *f++ = '-';
    if (spec.zero) *f++ = '0';
    if (spec.plus) *f++ = '+';
    if (spec.space) *f++ = ' ';
    if (spec.alternate) *f++ = '#';
    *f++ = '*';
    *f++ = '.';
    *f++ = '*';
    *f++ = conversion;
    *f = '\0';
    char text[512];
    // The caps keep the result inside text: the largest double has 309 digits before the point, so
    // with sign, point and 100 decimals it needs 411 characters, and the width adds no more than
    // 400 in total.
    const int precision = spec.precision < 0 ? 6 : (spec.precision > 100 ? 100 : spec.precision);
    const int width = spec.width > 400 ? 400 : spec.width;
    const int length = std::snprintf(text, sizeof text, format, width, precision, value);
    for (int i = 0; i < length && i < static_cast<int>(sizeof text) - 1; ++i) out.put(static_cast<wchar_t>(text[i]));
}

int readNumber(const wchar_t*& p) {
    int value = 0;
    while (*p >= L'0' && *p <= L'9') {
        // Stops adding digits once the value reaches 100000, so it cannot overflow, yet still
        // steps over the rest: 1234567 reads as 123456. Without digits the result is 0, which
        // makes "%.f" a precision of 0.
        if (value < 100000) value = value * 10 + (*p - L'0');
        ++p;
    }
    return value;
}

// va_list is passed by pointer so that the arguments advance across calls on every ABI.
void format(Output& out, const wchar_t* p, va_list* args) {
    // Each conversion is read in a fixed order: flags, width, precision, size, letter. Arguments
    // are taken in the same order, so a '*' width comes before a '*' precision and both before the
    // value.
    while (*p) {
        if (*p != L'%') {
            out.put(*p++);
            continue;
        }
        ++p;
        if (*p == L'%') {
            out.put(*p++);
            continue;
        }
        Spec spec;
        // Flags may come in any order and repeat. A leading 0 is taken here as a flag, so %08d
        // leaves only the 8 for the width.
        for (;; ++p) {
            if (*p == L'-') spec.left = true;
            else if (*p == L'0') spec.zero = true;
            else if (*p == L'+') spec.plus = true;
            else if (*p == L' ') spec.space = true;
            else if (*p == L'#') spec.alternate = true;
            else break;
        }
        if (*p == L'*') {
            spec.width = va_arg(*args, int);
            if (spec.width < 0) {
                spec.left = true;
                spec.width = -spec.width;
            }
            ++p;
        } else {
            spec.width = readNumber(p);
        }
        if (*p == L'.') {
            ++p;
            if (*p == L'*') {
                spec.precision = va_arg(*args, int);
                // A negative precision argument counts as none given.
                if (spec.precision < 0) spec.precision = -1;
                ++p;
            } else {
                spec.precision = readNumber(p);
            }
        }
        if (*p == L'h') {
            spec.size = Spec::Size::Short;
            ++p;
        } else if (*p == L'l') {
            ++p;
            spec.size = Spec::Size::Long32;
            if (*p == L'l') {
                spec.size = Spec::Size::Long64;
                ++p;
            }
        } else if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') {
            // The tests read left to right and stop at the first mismatch, so they do not run past
            // the terminator. An 'I' without 64 or 32 is left as the conversion letter and prints
            // itself.
            spec.size = Spec::Size::Long64;
            p += 3;
        } else if (p[0] == L'I' && p[1] == L'3' && p[2] == L'2') {
            spec.size = Spec::Size::Long32;
            p += 3;
        } else if (*p == L'w') {
            ++p;  // %ws, %wc: wide, as without it
        }
        const wchar_t conversion = *p;
        // The format ended inside a conversion: the unfinished part prints nothing.
        if (conversion == L'\0') break;
        ++p;
        switch (conversion) {
        case L'd':
        case L'i': {
            std::int64_t v = spec.size == Spec::Size::Long64 ? va_arg(*args, long long) : va_arg(*args, int);
            // A short arrives promoted to int and is cut back to 16 bits here: %hd of 70000 prints
            // 4464.
            if (spec.size == Spec::Size::Short) v = static_cast<short>(v);
            const bool negative = v < 0;
            // Negated as unsigned, because the lowest 64-bit value has no positive signed
            // counterpart.
            const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
            putInteger(out, spec, magnitude, negative, 10, false);
            break;
        }
        case L'u':
        case L'x':
        case L'X': {
            std::uint64_t v = spec.size == Spec::Size::Long64 ? va_arg(*args, unsigned long long)
                                                                : va_arg(*args, unsigned int);
            if (spec.size == Spec::Size::Short) v = static_cast<unsigned short>(v);
            putInteger(out, spec, v, false, conversion == L'u' ? 10 : 16, conversion == L'X');
            break;
        }
        case L'p': {
            // Works on a copy with the width replaced by two hex digits per pointer byte, 16 on a
            // 64-bit build, whatever width the format gave.
            Spec pointer = spec;
            pointer.zero = true;
            pointer.width = static_cast<int>(2 * sizeof(void*));
            putInteger(out, pointer, reinterpret_cast<std::uintptr_t>(va_arg(*args, void*)), false, 16, true);
            break;
        }
        case L'c':
        case L'C': {
            const auto c = static_cast<wchar_t>(va_arg(*args, int));
            const bool narrow = conversion == L'C' || spec.size == Spec::Size::Short;
            // Made into a one-character string so that putString handles width and precision. The
            // character 0 therefore gives an empty string, and only the padding is printed.
            const wchar_t one[2] = {narrow ? static_cast<wchar_t>(static_cast<unsigned char>(c)) : c, 0};
            putString(out, spec, one);
            break;
        }
        case L's':
        case L'S':
            if (conversion == L'S' || spec.size == Spec::Size::Short)
                putString(out, spec, va_arg(*args, const char*));
            else
                putString(out, spec, va_arg(*args, const wchar_t*));
            break;
        case L'f':
        case L'F':
        case L'e':
        case L'E':
        case L'g':
        case L'G':
            putFloating(out, spec, va_arg(*args, double), static_cast<char>(conversion));
            break;
        // No argument is taken, so the next conversion gets the one that follows in the list.
        default:
            out.put(conversion);  // an unknown conversion prints itself
            break;
        }
    }
}

}  // namespace

int wvnsprintfW(LPWSTR lpOut, int cchDest, LPCWSTR lpFmt, va_list args) {
    // After this check the buffer always ends up terminated. A null format gives an empty string
    // and 0.
    if (!lpOut || cchDest <= 0) return -1;
    Output out(lpOut, cchDest);
    if (lpFmt) {
        va_list copy;
        // Formatting advances the copy, so the caller's own list stays where it was.
        va_copy(copy, args);
        format(out, lpFmt, &copy);
        va_end(copy);
    }
    const int length = out.finish();
    // Cut output returns -1, but the beginning that fitted is still in the buffer, terminated.
    return out.cut() ? -1 : length;
}

int wnsprintfW(LPWSTR lpOut, int cchDest, LPCWSTR lpFmt, ...) {
    va_list args;
    va_start(args, lpFmt);
    const int result = wvnsprintfW(lpOut, cchDest, lpFmt, args);
    va_end(args);
    return result;
}

namespace {

// Unlike wvnsprintfW, this cuts silently: the result is the number of characters written. A
// cchDest above kWsprintfLimit is lowered to it, and a bad buffer gives 0. The caller's list is
// advanced directly.
int formatWithin(LPWSTR lpOut, int cchDest, LPCWSTR lpFmt, va_list* args) {
    if (!lpOut || cchDest <= 0) return 0;
    Output out(lpOut, cchDest < kWsprintfLimit ? cchDest : kWsprintfLimit);
    if (lpFmt) format(out, lpFmt, args);
    return out.finish();
}

}  // namespace

int wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...) {
    va_list args;
    va_start(args, lpFmt);
    // No size comes from the caller, so the limit is the only bound: lpOut must have room for the
    // whole result up to 1024 characters with the terminator.
    const int result = formatWithin(lpOut, kWsprintfLimit, lpFmt, &args);
    va_end(args);
    return result;
}

int tessaro::format::wsprintfWithin(LPWSTR lpOut, int cchDest, LPCWSTR lpFmt, ...) {
    va_list args;
    va_start(args, lpFmt);
    const int result = formatWithin(lpOut, cchDest, lpFmt, &args);
    va_end(args);
    return result;
}
