#include "channels/ChannelListDocument.h"

#include "channels/ChannelNote.h"
#include "channels/XmlDocumentText.h"
#include "channels/XmlWellFormedness.h"
#include "platform/kernel/Text.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>

namespace tessaro::channels {
namespace {

constexpr const char* kFieldNames[4] = {"Frequency", "Preset", "PresetIndex", "Note"};

// A note's text never needs more than this many bytes: 259 UTF-16 units are at most 259
// characters of at most 4 bytes each, and the cut after conversion is exact.
constexpr std::size_t kNoteTextBytes = 4 * CHANNEL_NOTE_CCH;

class StringWriter final : public pugi::xml_writer {
public:
    explicit StringWriter(std::string* out) : m_out(out) {}
    void write(const void* data, size_t size) override { m_out->append(static_cast<const char*>(data), size); }

private:
    std::string* m_out;
};

// The text of an element as the document model gives it: every text and CDATA section
// below it, in document order. Walks without recursion, so deep nesting costs no stack.
std::string elementText(pugi::xml_node element, std::size_t cbLimit = SIZE_MAX) {
    std::string text;
    pugi::xml_node node = element.first_child();
    while (node && text.size() < cbLimit) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
            text.append(node.value(), std::min(std::strlen(node.value()), cbLimit - text.size()));
        }
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node != element && !node.next_sibling()) node = node.parent();
        if (node == element) break;
        node = node.next_sibling();
    }
    return text;
}

// White space between elements is layout, not content: it is neither a channel nor a
// field. Inside a field it is text (a note of spaces stays a note of spaces).
bool isLayout(pugi::xml_node node) {
    if (node.type() != pugi::node_pcdata) return false;
    for (const char* p = node.value(); *p; ++p) {
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return false;
    }
    return true;
}

pugi::xml_node nextContent(pugi::xml_node node) {
    while (node && isLayout(node)) node = node.next_sibling();
    return node;
}

// A decimal integer scan: leading white space, an optional sign, at least one digit; what
// follows the digits is ignored. Values outside -2^31 .. 2^32-1 do not parse.
std::optional<std::int64_t> scanDecimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool bNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) bNegative = text[i++] == '-';
    std::uint64_t magnitude = 0;
    const char* first = text.data() + i;
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), magnitude);
    if (end == first) return std::nullopt;
    if (ec == std::errc::result_out_of_range) return std::nullopt;
    if (bNegative ? magnitude > 0x80000000ull : magnitude > 0xFFFFFFFFull) return std::nullopt;
    return bNegative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
}

void readField(int nPosition, pugi::xml_node node, CHANNELINFO* pWork) {
    if (node.type() != pugi::node_element || std::strcmp(node.name(), kFieldNames[nPosition]) != 0) return;
    if (nPosition == 3) {
        const std::wstring note = tessaro::text::toWide(elementText(node, kNoteTextBytes));
        copyNote(pWork->szNote, CHANNEL_NOTE_CCH, std::wstring_view(note));
        return;
    }
    const std::optional<std::int64_t> value = scanDecimal(elementText(node));
    if (!value) return;
    const DWORD dwValue = static_cast<DWORD>(*value);
    switch (nPosition) {
    case 0: pWork->dwFrequency = dwValue; break;
    case 1: pWork->bPreset = (dwValue & 0xFFu) != 0 ? TRUE : FALSE; break;
    default: pWork->nPresetIndex = static_cast<INT>(dwValue); break;
    }
}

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
    std::string converted;
    const std::optional<std::string_view> text = documentTextAsUtf8(pData, cbData, &converted);
    if (!text || !isWellFormedXml(*text)) return false;

    pugi::xml_document doc;
    // Line ends and white space are kept as written, so a note holding only spaces, or a CR
    // as an older writer left it in the text, comes back as it was saved; layout between
    // elements is skipped below. Comments and processing instructions make no nodes, so
    // neither is ever taken for a channel.
    const unsigned int flags = (pugi::parse_default | pugi::parse_ws_pcdata) & ~pugi::parse_eol;
    const pugi::xml_parse_result result = doc.load_buffer(text->data(), text->size(), flags, pugi::encoding_utf8);
    if (!result) return false;
    const pugi::xml_node root = doc.document_element();
    if (!root) return false;

    manager.ClearChannelList();
    CHANNELINFO work{};
    for (pugi::xml_node channel = nextContent(root.first_child()); channel;
         channel = nextContent(channel.next_sibling())) {
        pugi::xml_node field = nextContent(channel.first_child());
        for (int nPosition = 0; nPosition < 4 && field; ++nPosition, field = nextContent(field.next_sibling())) {
            readField(nPosition, field, &work);
        }
        manager.AddChannel(work.bPreset, work.nPresetIndex, work.dwFrequency, work.szNote);
    }
    return true;
}

}  // namespace tessaro::channels
