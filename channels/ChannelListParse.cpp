#include "channels/ChannelListParse.h"

#include "channels/ChannelInfo.h"
#include "channels/ChannelNote.h"
#include "channels/XmlSingleByteEncoding.h"
#include "platform/kernel/Text.h"

#include <expat.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace tessaro::channels {
namespace {

constexpr int kNoteField = 3;

// A note's text never needs more than this many bytes: 259 UTF-16 units are at most 259
// characters of at most 4 bytes each, and the cut after conversion is exact.
constexpr std::size_t kNoteTextBytes = 4 * CHANNEL_NOTE_CCH;

// Expat takes its input in int-sized pieces; a list is fed in pieces of this size.
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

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

bool isLayout(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; });
}

// The walk over expat's events. Depth counts the elements open: the root's children are
// met at depth 1, a channel's fields at depth 2, a field's text at depth 3 and below.
// Text between two pieces of markup is one node, as a document model would hold it; white
// space alone is layout, not content, at the two levels that count nodes.
class Reader {
public:
    explicit Reader(XML_Parser parser) : m_parser(parser) {}

    bool refused() const { return m_bRefused; }
    std::vector<ParsedChannel> takeChannels() { return std::move(m_channels); }

    static void XMLCALL onStart(void* pThis, const XML_Char* pszName, const XML_Char**) {
        static_cast<Reader*>(pThis)->start(pszName);
    }
    static void XMLCALL onEnd(void* pThis, const XML_Char*) { static_cast<Reader*>(pThis)->end(); }
    static void XMLCALL onText(void* pThis, const XML_Char* pText, int cch) {
        static_cast<Reader*>(pThis)->text(std::string_view(pText, static_cast<std::size_t>(cch)));
    }
    static void XMLCALL onCdataStart(void* pThis) { static_cast<Reader*>(pThis)->endTextNode(); }
    static void XMLCALL onCdataEnd(void* pThis) {
        // A CDATA section is a node of its own, and never layout, even when empty.
        static_cast<Reader*>(pThis)->contentNode();
    }
    static void XMLCALL onMarkup(void* pThis, const XML_Char*) { static_cast<Reader*>(pThis)->endTextNode(); }
    static void XMLCALL onInstruction(void* pThis, const XML_Char*, const XML_Char*) {
        static_cast<Reader*>(pThis)->endTextNode();
    }
    // A declaration in the internal subset, a parameter entity reference, or an entity
    // expat skipped: each could make the document mean what this reader cannot see.
    static void XMLCALL onEntityDeclaration(void* pThis, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                            const XML_Char*, const XML_Char*, const XML_Char*) {
        static_cast<Reader*>(pThis)->refuse();
    }
    static void XMLCALL onElementDeclaration(void* pThis, const XML_Char*, XML_Content* pModel) {
        Reader* reader = static_cast<Reader*>(pThis);
        XML_FreeContentModel(reader->m_parser, pModel);
        reader->refuse();
    }
    static void XMLCALL onAttributeDeclaration(void* pThis, const XML_Char*, const XML_Char*, const XML_Char*,
                                               const XML_Char*, int) {
        static_cast<Reader*>(pThis)->refuse();
    }
    static void XMLCALL onNotationDeclaration(void* pThis, const XML_Char*, const XML_Char*, const XML_Char*,
                                              const XML_Char*) {
        static_cast<Reader*>(pThis)->refuse();
    }
    static void XMLCALL onSkippedEntity(void* pThis, const XML_Char*, int) { static_cast<Reader*>(pThis)->refuse(); }
    static void XMLCALL onDoctype(void* pThis, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        static_cast<Reader*>(pThis)->m_bDoctype = true;
    }
    static void XMLCALL onDoctypeEnd(void* pThis) { static_cast<Reader*>(pThis)->m_bDoctype = false; }
    static void XMLCALL onDeclaration(void* pThis, const XML_Char* pszVersion, const XML_Char*, int) {
        // Expat takes any version; XML 1.0 asks for "1." and digits.
        if (!pszVersion) return;  // a text declaration, never met here
        const std::string_view version(pszVersion);
        if (version.size() < 3 || !version.starts_with("1.") ||
            !std::all_of(version.begin() + 2, version.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
            static_cast<Reader*>(pThis)->refuse();
        }
    }
    static void XMLCALL onDefault(void* pThis, const XML_Char* pText, int cch) {
        // Inside the internal subset, the only text handed here that is neither space nor
        // a comment or processing instruction is a parameter entity reference.
        Reader* reader = static_cast<Reader*>(pThis);
        if (reader->m_bDoctype && cch > 0 && pText[0] == '%') reader->refuse();
    }

private:
    void refuse() {
        m_bRefused = true;
        XML_StopParser(m_parser, XML_FALSE);
    }

    void start(const char* pszName) {
        endTextNode();
        if (m_nDepth == 1) {
            m_nNextField = 0;
        } else if (m_nDepth == 2) {
            const int nPosition = m_nNextField++;
            if (nPosition < 4 && std::strcmp(pszName, kFieldNames[nPosition]) == 0) {
                m_nField = nPosition;
                m_fieldText.clear();
            }
        }
        ++m_nDepth;
    }

    void end() {
        endTextNode();
        --m_nDepth;
        if (m_nDepth == 2 && m_nField >= 0) {
            readField();
            m_nField = -1;
        } else if (m_nDepth == 1) {
            addChannel();
        }
    }

    void text(std::string_view text) {
        if (m_nDepth >= 3) {
            if (m_nField < 0) return;
            if (m_nField == kNoteField) {
                text = text.substr(0, kNoteTextBytes - std::min(kNoteTextBytes, m_fieldText.size()));
            }
            m_fieldText.append(text);
        } else if (m_nDepth >= 1 && m_bLayout && !isLayout(text)) {
            m_bLayout = false;
        }
    }

    // Text ends at any markup; text that was more than white space counts as a node.
    void endTextNode() {
        if (!m_bLayout) contentNode();
        m_bLayout = true;
    }

    // A node that is not an element, at the level of channels or of fields.
    void contentNode() {
        m_bLayout = true;
        if (m_nDepth == 1) addChannel();  // a channel without fields: the record as it was
        else if (m_nDepth == 2) ++m_nNextField;
    }

    void readField() {
        if (m_nField == kNoteField) {
            // Cut between characters: the text is UTF-8 from expat, the cut above was not.
            std::size_t cb = m_fieldText.size();
            if (cb == kNoteTextBytes) {
                while (cb > 0 && (static_cast<unsigned char>(m_fieldText[cb - 1]) & 0xC0) == 0x80) --cb;
                if (cb > 0 && static_cast<unsigned char>(m_fieldText[cb - 1]) >= 0xC0) --cb;
            }
            const std::wstring note = tessaro::text::toWide(std::string_view(m_fieldText).substr(0, cb));
            m_work.note = std::wstring(fitNote(note, CHANNEL_NOTE_CCH));
            return;
        }
        const std::optional<std::int64_t> value = scanDecimal(m_fieldText);
        if (!value) return;
        const DWORD dwValue = static_cast<DWORD>(*value);
        switch (m_nField) {
        case 0: m_work.dwFrequency = dwValue; break;
        case 1: m_work.bPreset = (dwValue & 0xFFu) != 0 ? TRUE : FALSE; break;
        default: m_work.nPresetIndex = static_cast<INT>(dwValue); break;
        }
    }

    void addChannel() { m_channels.push_back(m_work); }

    XML_Parser m_parser;
    int m_nDepth = 0;
    int m_nNextField = 0;  // position of the next content node inside the channel
    int m_nField = -1;     // the field whose text is being gathered, or -1
    std::string m_fieldText;
    bool m_bLayout = true;  // the text since the last markup is white space only
    bool m_bDoctype = false;
    bool m_bRefused = false;
    ParsedChannel m_work{0, FALSE, 0, {}};  // zeroed once, then overwritten field by field
    std::vector<ParsedChannel> m_channels;
};

struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

}  // namespace

std::optional<std::vector<ParsedChannel>> parseChannelListDocument(const void* pData, std::size_t cbData) {
    const std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate(nullptr));
    if (!parser) return std::nullopt;
    Reader reader(parser.get());
    XML_Parser p = parser.get();
    XML_SetUserData(p, &reader);
    XML_SetElementHandler(p, Reader::onStart, Reader::onEnd);
    XML_SetCharacterDataHandler(p, Reader::onText);
    XML_SetCdataSectionHandler(p, Reader::onCdataStart, Reader::onCdataEnd);
    XML_SetCommentHandler(p, Reader::onMarkup);
    XML_SetProcessingInstructionHandler(p, Reader::onInstruction);
    XML_SetEntityDeclHandler(p, Reader::onEntityDeclaration);
    XML_SetElementDeclHandler(p, Reader::onElementDeclaration);
    XML_SetAttlistDeclHandler(p, Reader::onAttributeDeclaration);
    XML_SetNotationDeclHandler(p, Reader::onNotationDeclaration);
    XML_SetSkippedEntityHandler(p, Reader::onSkippedEntity);
    XML_SetDoctypeDeclHandler(p, Reader::onDoctype, Reader::onDoctypeEnd);
    XML_SetXmlDeclHandler(p, Reader::onDeclaration);
    XML_SetDefaultHandlerExpand(p, Reader::onDefault);
    XML_SetUnknownEncodingHandler(p, singleByteEncoding, nullptr);

    const char* pBytes = static_cast<const char*>(pData);
    do {
        const std::size_t cb = std::min(cbData, kChunkBytes);
        if (XML_Parse(p, pBytes, static_cast<int>(cb), cb == cbData ? XML_TRUE : XML_FALSE) != XML_STATUS_OK ||
            reader.refused()) {
            return std::nullopt;
        }
        pBytes += cb;
        cbData -= cb;
    } while (cbData > 0);
    return reader.takeChannels();
}

}  // namespace tessaro::channels
