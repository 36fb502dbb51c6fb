// Line layout of DrawTextW.
#include "platform/gdi/TextLayout.h"

namespace tessaro::gdi {
namespace {

constexpr std::wstring_view kEllipsis = L"...";

struct Marked {
    std::wstring text;
    int underline = -1;
};

// "&&" is one "&"; "&x" shows x underlined; a lone "&" at the end shows nothing.
Marked stripPrefixes(std::wstring_view in) {
    Marked m;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == L'&') {
            if (i + 1 >= in.size()) break;
            ++i;
            if (in[i] != L'&') m.underline = static_cast<int>(m.text.size());
        }
        m.text.push_back(in[i]);
    }
    return m;
}

void trimTrailingBlanks(std::wstring& s) {
    while (!s.empty() && s.back() == L' ') s.pop_back();
}

// The longest start of s, ending at a character (chars) or before a blank (words), that
// still fits with the ellipsis after it.
std::wstring ellipsize(const std::wstring& s, bool words, int boxWidth, const MeasureFn& width) {
    if (width(s) <= boxWidth) return s;
    if (words) {
        for (std::size_t end = s.size(); end-- > 0;) {
            if (s[end] != L' ') continue;
            std::wstring head = s.substr(0, end);
            trimTrailingBlanks(head);
            if (head.empty()) continue;
            if (width(head + std::wstring(kEllipsis)) <= boxWidth) return head + std::wstring(kEllipsis);
        }
        // Not even the first word fits: cut it like an end ellipsis.
    }
    for (std::size_t n = s.size(); n-- > 0;) {
        std::wstring head = s.substr(0, n);
        trimTrailingBlanks(head);
        if (width(head + std::wstring(kEllipsis)) <= boxWidth || head.empty()) return head + std::wstring(kEllipsis);
    }
    return std::wstring(kEllipsis);
}

// Greedy word wrap of one paragraph: breaks at blanks; the blanks at a break vanish;
// a word wider than the box keeps its own line.
void wrap(const std::wstring& para, std::size_t base, int boxWidth, const MeasureFn& width,
          std::vector<std::pair<std::wstring, std::size_t>>& out) {
    std::size_t start = 0;
    while (true) {
        if (width(std::wstring_view(para).substr(start)) <= boxWidth) {
            out.emplace_back(para.substr(start), base + start);
            return;
        }
        // The last blank after which the line still fits.
        std::size_t breakAt = std::wstring::npos;
        for (std::size_t i = start; i < para.size(); ++i) {
            if (para[i] != L' ') continue;
            if (i > start && width(std::wstring_view(para).substr(start, i - start)) <= boxWidth)
                breakAt = i;
            else if (i > start)
                break;
        }
        if (breakAt == std::wstring::npos) {
            // The first word alone is too wide: it takes the line up to its blank.
            std::size_t i = para.find(L' ', start);
            while (i != std::wstring::npos && i == start) i = para.find(L' ', ++start);
            if (i == std::wstring::npos) {
                out.emplace_back(para.substr(start), base + start);
                return;
            }
            breakAt = i;
        }
        std::wstring line = para.substr(start, breakAt - start);
        trimTrailingBlanks(line);
        out.emplace_back(std::move(line), base + start);
        start = breakAt;
        while (start < para.size() && para[start] == L' ') ++start;
        if (start >= para.size()) return;
    }
}

}  // namespace

std::vector<TextLine> layoutText(std::wstring_view text, UINT format, int boxWidth, const MeasureFn& width) {
    // Most of a screen's texts: one line with no prefix or line break to take out. What the
    // general path below makes of them, without its copies.
    if ((format & DT_SINGLELINE) && text.find_first_of(L"\r\n") == std::wstring_view::npos &&
        ((format & DT_NOPREFIX) || text.find(L'&') == std::wstring_view::npos)) {
        std::vector<TextLine> one(1);
        if (format & (DT_WORD_ELLIPSIS | DT_END_ELLIPSIS))
            one[0].text = ellipsize(std::wstring(text), (format & DT_WORD_ELLIPSIS) != 0, boxWidth, width);
        else
            one[0].text = std::wstring(text);
        return one;
    }
    Marked marked = (format & DT_NOPREFIX) ? Marked{std::wstring(text), -1} : stripPrefixes(text);
    const std::wstring& all = marked.text;

    // (text, offset in `all`) of every line before ellipses.
    std::vector<std::pair<std::wstring, std::size_t>> raw;
    if (format & DT_SINGLELINE) {
        std::wstring one;
        for (wchar_t c : all)
            if (c != L'\r' && c != L'\n') one.push_back(c);
        raw.emplace_back(one, 0);
    } else {
        std::size_t start = 0;
        while (start <= all.size()) {
            std::size_t nl = all.find(L'\n', start);
            std::size_t end = nl == std::wstring::npos ? all.size() : nl;
            std::wstring para = all.substr(start, end - start);
            if (!para.empty() && para.back() == L'\r') para.pop_back();
            if ((format & DT_WORDBREAK) && !para.empty())
                wrap(para, start, boxWidth, width, raw);
            else
                raw.emplace_back(para, start);
            if (nl == std::wstring::npos) break;
            start = nl + 1;
        }
    }

    std::vector<TextLine> lines;
    lines.reserve(raw.size());
    for (auto& [s, offset] : raw) {
        TextLine line;
        if (format & (DT_WORD_ELLIPSIS | DT_END_ELLIPSIS))
            line.text = ellipsize(s, (format & DT_WORD_ELLIPSIS) != 0, boxWidth, width);
        else
            line.text = s;
        if (marked.underline >= 0 && !(format & DT_SINGLELINE)) {
            int at = marked.underline - static_cast<int>(offset);
            if (at >= 0 && at < static_cast<int>(s.size())) line.underline = at;
        } else if (marked.underline >= 0) {
            // Single line: line breaks were removed before the marked character.
            int removed = 0;
            for (int i = 0; i < marked.underline; ++i) removed += (all[i] == L'\r' || all[i] == L'\n') ? 1 : 0;
            line.underline = marked.underline - removed;
        }
        bool cut = line.text.size() != s.size() || line.text != s;
        if (cut && line.underline >= 0 &&
            line.underline >= static_cast<int>(line.text.size() - (line.text.size() >= 3 ? 3 : 0)))
            line.underline = -1;
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace tessaro::gdi
