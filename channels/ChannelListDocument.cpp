#include "channels/ChannelListDocument.h"

#include "channels/ChannelListParse.h"
#include "platform/kernel/Text.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

namespace tessaro::channels {
namespace {

// A character XML 1.0 allows in a document: tab, LF, CR and U+0020 .. U+10FFFF, except
// the surrogates, U+FFFE and U+FFFF.
constexpr bool isXmlChar(char32_t ch) {
    return ch == 0x9 || ch == 0xA || ch == 0xD || (ch >= 0x20 && ch <= 0xD7FF) || (ch >= 0xE000 && ch <= 0xFFFD) ||
           (ch >= 0x10000 && ch <= 0x10FFFF);
}

class StringWriter final : public pugi::xml_writer {
public:
    explicit StringWriter(std::string* out) : m_out(out) {}
    void write(const void* data, size_t size) override { m_out->append(static_cast<const char*>(data), size); }

private:
    std::string* m_out;
};

// A note as the document holds it. A character XML does not allow (a control character
// other than tab, LF and CR, U+FFFE, U+FFFF; an RDS name can carry any byte) is written as
// U+FFFD, the replacement character: the note keeps its length and shows where the
// unreadable character was, and the file stays one that every XML reader takes.
std::string noteText(std::wstring_view note) {
    const auto allowed = [](wchar_t ch) { return isXmlChar(static_cast<char32_t>(ch)); };
    if (std::all_of(note.begin(), note.end(), allowed)) return tessaro::text::toUtf8(note);
    std::wstring clean(note);
    std::replace_if(clean.begin(), clean.end(), [&](wchar_t ch) { return !allowed(ch); }, L'\uFFFD');
    return tessaro::text::toUtf8(clean);
}

// pugixml writes a CR of a note as it is, and an XML reader turns a CR or CRLF of text
// into LF. A raw document holds no CR but those of notes, so each becomes "&#13;" and a
// note comes back with its line ends as they were.
std::string withCarriageReturnsEscaped(std::string text) {
    if (text.find('\r') == std::string::npos) return text;
    std::string escaped;
    escaped.reserve(text.size() + 64);
    for (const char ch : text) {
        if (ch == '\r') escaped += "&#13;";
        else escaped += ch;
    }
    return escaped;
}

}  // namespace

std::string writeChannelListDocument(const CChannelListManager& manager) {
    pugi::xml_document doc;
    pugi::xml_node declaration = doc.append_child(pugi::node_pi);
    declaration.set_name("xml");
    declaration.set_value("version='1.0'");
    pugi::xml_node root = doc.append_child("ChannelList");

    char szNumber[16];
    const auto appendNumber = [&szNumber](pugi::xml_node channel, const char* pszName, std::int64_t value) {
        const auto [end, ec] = std::to_chars(szNumber, szNumber + sizeof(szNumber) - 1, value);
        *end = '\0';
        channel.append_child(pszName).append_child(pugi::node_pcdata).set_value(szNumber);
    };
    manager.ForEachChannel([&](const CHANNELINFO& info) {
        pugi::xml_node channel = root.append_child("Channel");
        appendNumber(channel, kFieldNames[0], info.dwFrequency);
        appendNumber(channel, kFieldNames[1], info.bPreset ? -1 : 0);
        appendNumber(channel, kFieldNames[2], info.nPresetIndex);
        pugi::xml_node note = channel.append_child(kFieldNames[3]);
        if (info.szNote[0] != L'\0') {
            note.append_child(pugi::node_pcdata).set_value(noteText(info.szNote).c_str());
        }
    });

    std::string text;
    StringWriter writer(&text);
    doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return withCarriageReturnsEscaped(std::move(text));
}

bool readChannelListDocument(CChannelListManager& manager, const void* pData, std::size_t cbData) {
    const std::optional<std::vector<ParsedChannel>> channels = parseChannelListDocument(pData, cbData);
    if (!channels) return false;
    manager.ClearChannelList();
    for (const ParsedChannel& channel : *channels) {
        manager.AddChannel(channel.bPreset, channel.nPresetIndex, channel.dwFrequency, channel.note.c_str());
    }
    return true;
}

}  // namespace tessaro::channels
