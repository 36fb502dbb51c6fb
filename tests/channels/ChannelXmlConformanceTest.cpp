// The channel-list reader and writer against a conforming XML reader: what it refuses the
// reader refuses and moves aside, what it accepts the reader reads alike, and whatever
// note the writer writes it reads back.
#include "channels/ChannelListDocument.h"
#include "channels/ChannelListFile.h"
#include "platform/files/Files.h"
#include "platform/kernel/DebugOutput.h"
#include "tests/channels/ChannelTestSupport.h"
#include "tests/channels/ConformingXmlReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using channeltest::Entry;
using channeltest::entriesOf;
using channeltest::fill;

namespace {

// The save and load calls take this path as it stands, while host() maps it for the standard file
// streams. The debug message expected in the first test spells the same path out again, so the two
// must change together.
constexpr LPCWSTR kPath = L"\\Windows\\Tessaro_Europe1.xml";
// It names no encoding, so documents built on it are UTF-8 unless they begin with a UTF-16 mark.
// It is a plain char pointer: the code that joins it to literals puts the std::string part in
// parentheses first, because two char pointers cannot be added.
constexpr const char* kDeclaration = "<?xml version='1.0'?>";

// The result of toHostPath is dereferenced without a check, so pszPath has to be a path it can
// map.
std::filesystem::path host(LPCWSTR pszPath) { return *tessaro::files::toHostPath(pszPath); }

// Binary mode keeps CR, NUL and invalid bytes as they are on disk, which the byte-for-byte
// comparisons rely on. A file that cannot be opened gives an empty string, and as no test document
// is empty, a missing file shows up as a mismatch.
std::string readHost(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Both arguments go in unescaped, so a case can pass markup, references or broken bytes as a note.
// Preset and PresetIndex are fixed at 0, which is why the entries expected from it carry FALSE and
// 0.
std::string channel(const std::string& frequency, const std::string& note) {
    return "<Channel><Frequency>" + frequency + "</Frequency><Preset>0</Preset><PresetIndex>0</PresetIndex><Note>" +
           note + "</Note></Channel>";
}

// Wraps the text in a root element without checking it, so it also serves for content that is not
// a channel at all.
std::string list(const std::string& channels) { return kDeclaration + ("<ChannelList>" + channels + "</ChannelList>"); }

// Puts the mark FF FE first, then each unit with its low byte first: U+4E2D becomes 2D 4E, and
// U+1F4FB, held as the units D83D DCFB, becomes 3D D8 FB DC. Units are not checked for pairing, so
// a lone D800 reaches the reader unchanged.
std::string utf16le(std::u16string_view text) {
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// Gives each test default settings, an empty folder and a new manager. Cases inside one test share
// that manager, so each loop refills it before reading.
class ChannelXmlConformanceTest : public ::testing::Test {
protected:
    // The folder is deleted and made again so that no list or .bad file from an earlier test can
    // satisfy a check. It has to exist before the tests write, because an ofstream does not create
    // directories.
    void SetUp() override {
        channeltest::resetSettings();
        std::filesystem::remove_all(host(L"\\Windows"));
        CreateDirectoryW(L"\\Windows", nullptr);
    }
    // Lies beside the file root rather than inside it, so the copies made for the conforming
    // reader never mix with the list file. readConformingly creates the folder.
    std::filesystem::path scratch() const { return tessaro::files::fsRoot().parent_path() / "conforming-reader"; }

    CChannelListManager manager;
};

// Covers refusal in two ways. Documents that both readers must refuse go through LoadChannelList,
// which also has to empty the manager, move the file aside and log it. Documents that only this
// reader refuses go straight to readChannelListDocument, which has to leave the manager as it was.
TEST_F(ChannelXmlConformanceTest, DocumentsThatAreNotWellFormedAreMovedAside) {
    const std::string one = channel("8750", "Jazz");
    // The bytes are a std::string because two cases contain NUL: one appends it as a counted
    // character, and the UTF-32 case gives its length, 20, for a 4-byte mark and four 4-byte
    // characters. That mark starts with FF FE, the same two bytes as the UTF-16 mark. In the
    // overlong case, C0 BC would decode to 3C, the "<" sign, if the form were let through.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"two root elements", kDeclaration + ("<ChannelList>" + one + "</ChannelList><ChannelList/>")},
        {"text after the root", list(one) + "junk"},
        {"text before the root", std::string("junk<ChannelList>") + one + "</ChannelList>"},
        {"an end tag after the root", list(one) + "</ChannelList>"},
        {"an undefined entity", list(channel("8750", "&foo;"))},
        {"a bare ampersand", list(channel("8750", "Rock & Roll"))},
        {"a reference without its semicolon", list(channel("8750", "&#13"))},
        {"duplicate attributes", kDeclaration + ("<ChannelList a='1' a='2'>" + one + "</ChannelList>")},
        {"attributes without space between them", kDeclaration + ("<ChannelList a='1'b='2'>" + one + "</ChannelList>")},
        {"< in an attribute value", kDeclaration + ("<ChannelList a='<'>" + one + "</ChannelList>")},
        {"mismatched tags", list("<Channel><Frequency>8750</Frequency></Chanel>")},
        {"a name that starts with a digit", list("<1Channel/>")},
        {"invalid UTF-8", list(channel("8750", "ok\xFF!"))},
        {"an overlong UTF-8 form", list(channel("8750", "\xC0\xBC"))},
        {"a surrogate in UTF-8", list(channel("8750", "\xED\xA0\x80"))},
        {"a control character", list(channel("8750", "RDS\x01"))},
        {"a NUL after the root", list(one) + std::string(1, '\0')},
        {"a reference to a control character", list(channel("8750", "&#01;"))},
        {"a reference to NUL", list(channel("8750", "&#0;"))},
        {"a reference to U+FFFE", list(channel("8750", "&#xFFFE;"))},
        {"a reference past U+10FFFF", list(channel("8750", "&#x110000;"))},
        {"U+FFFF in the text", list(channel("8750", "\xEF\xBF\xBF"))},
        {"]]> in text", list(channel("8750", "a]]>b"))},
        {"-- inside a comment", list("<!-- a -- b -->" + one)},
        {"a comment ending in --->", list("<!-- a --->" + one)},
        {"a declaration not at the start", std::string(" ") + list(one)},
        {"a second declaration", list(one) + kDeclaration},
        {"a processing instruction named xml", list("<?xml version='1.0'?>" + one)},
        {"a declaration without version", "<?xml encoding='UTF-8'?><ChannelList>" + one + "</ChannelList>"},
        {"declaration parts out of order",
         "<?xml version='1.0' standalone='yes' encoding='UTF-8'?><ChannelList>" + one + "</ChannelList>"},
        {"a lone surrogate in UTF-16", utf16le(u"<ChannelList><Channel><Frequency>8750</Frequency><Note>\xD800</Note>"
                                               u"</Channel></ChannelList>")},
        {"an unclosed CDATA section", list("<Channel><Note><![CDATA[x</Note></Channel>")},
        {"a document type after the root", list(one) + "<!DOCTYPE ChannelList>"},
        {"an undefined entity behind an external subset",
         "<!DOCTYPE ChannelList SYSTEM \"channels.dtd\"><ChannelList>" + channel("8750", "&foo;") + "</ChannelList>"},
        {"UTF-16 text that declares UTF-8",
         utf16le(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><ChannelList><Channel><Frequency>8750</Frequency>"
                 u"</Channel></ChannelList>")},
        {"8-bit text that declares UTF-16", "<?xml version='1.0' encoding='UTF-16'?><ChannelList>" + one + "</ChannelList>"},
        {"US-ASCII holding a byte above 0x7F",
         "<?xml version='1.0' encoding='US-ASCII'?><ChannelList>" + channel("8750", "Caf\xC3\xA9") + "</ChannelList>"},
        {"an encoding no one knows", "<?xml version='1.0' encoding='no-such-set'?><ChannelList>" + one + "</ChannelList>"},
        {"a multi-byte encoding named UTF8, past ASCII",
         "<?xml version='1.0' encoding='UTF8'?><ChannelList>" + channel("8750", "Caf\xC3\xA9") + "</ChannelList>"},
        {"UTF-32 text", std::string("\xFF\xFE\0\0<\0\0\0a\0\0\0/\0\0\0>\0\0\0", 20)},
    };

    // The documents are read in a single run of the conforming reader and the results keep their
    // order, so conforming[i] belongs to cases[i].
    std::vector<std::string> documents;
    for (const auto& c : cases) documents.push_back(c.bytes);
    const auto conforming = channeltest::readConformingly(documents, scratch());

    // For a path, += appends to the file name, whereas /= would add a new component.
    std::filesystem::path bad = host(kPath);
    bad += ".bad";
    // The loop below uses EXPECT and not ASSERT, so a failed case does not return from the test
    // before capture is switched off again.
    tessaro::kernel::setDebugCapture(true);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_FALSE(conforming[i].has_value()) << c.what << ": the conforming reader takes it";
        // Without this, the message left by an earlier case would satisfy the search below.
        tessaro::kernel::clearCapturedDebugOutput();
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // disk before the load opens the file. The previous case's load should have moved the file
        // away, so it is created anew each time.
        std::ofstream(host(kPath), std::ios::binary | std::ios::trunc) << c.bytes;
        // One preset channel is in place beforehand, so the zero channel count and zero preset
        // count below show that the failed load cleared them.
        fill(manager, {{9000, TRUE, 1, L"before"}});
        EXPECT_EQ(LoadChannelList(manager, kPath), 0) << c.what;
        EXPECT_EQ(manager.GetAllChannelCnt(), 0) << c.what;
        EXPECT_EQ(manager.m_dwPresetChannelCount.load(), 0u) << c.what;
        EXPECT_FALSE(std::filesystem::exists(host(kPath))) << c.what;
        // The .bad file stays from case to case, so this also checks that a later move replaces
        // the earlier one.
        EXPECT_EQ(readHost(bad), c.bytes) << c.what;
        EXPECT_NE(tessaro::kernel::capturedDebugOutput().find(
                      L"[TESSARO APP] LoadChannelList() \\Windows\\Tessaro_Europe1.xml is not a channel list: moved to "
                      L"\\Windows\\Tessaro_Europe1.xml.bad\r\n"),
                  std::wstring::npos)
            << c.what;
    }
    tessaro::kernel::setDebugCapture(false);

    // Taken by expat, but refused: a declaration could give "&station;" or an attribute a
    // meaning this reader does not expand, and a parameter entity could hold declarations.
    // A version that is not "1." and digits is not XML 1.0, though expat lets it through.
    const std::string body = "<ChannelList>" + channel("8750", "Jazz") + "</ChannelList>";
    const std::string refusedByUs[] = {
        "<!DOCTYPE ChannelList [<!ENTITY station 'Jazz'>]><ChannelList>" + channel("8750", "&station;") +
            "</ChannelList>",
        "<!DOCTYPE ChannelList [<!ENTITY % p 'x'>]>" + body,
        "<!DOCTYPE ChannelList [<!ELEMENT ChannelList ANY>]>" + body,
        "<!DOCTYPE ChannelList [<!ATTLIST ChannelList a CDATA 'x'>]>" + body,
        "<!DOCTYPE ChannelList [<!NOTATION n SYSTEM 'n'>]>" + body,
        "<!DOCTYPE ChannelList [<!-- first --> %p;]>" + body,
        "<?xml version=''?>" + body,
        "<?xml version='1.x'?>" + body,
        "<?xml version='2.0'?>" + body,
    };
    // Called below the level of LoadChannelList, so no file is involved. The entry at 9000 must
    // survive: a refused document changes nothing in the manager, and the emptying seen above
    // belongs to the load.
    for (const std::string& bytes : refusedByUs) {
        fill(manager, {{9000, TRUE, 1, L"before"}});
        EXPECT_FALSE(tessaro::channels::readChannelListDocument(manager, bytes.data(), bytes.size())) << bytes;
        EXPECT_EQ(entriesOf(manager), (std::vector<Entry>{{9000, TRUE, 1, L"before"}})) << bytes;
    }
}

// Each document is read by both readers. This reader is checked on whole entries, the conforming
// one on the notes alone, since those are what its script prints.
TEST_F(ChannelXmlConformanceTest, WellFormedDocumentsReadAsAConformingReaderReadsThem) {
    // The result for cases whose extra markup, attributes or document type must make no difference
    // to the channels.
    const std::vector<Entry> two = {{8750, FALSE, 0, L"Jazz"}, {9000, FALSE, 0, L"Rock"}};
    const std::string channels = channel("8750", "Jazz") + channel("9000", "Rock");
    // In the line-end case, "a\rb\r\nc\n\r" gives "a\nb\nc\n\n": a lone CR and a CRLF pair each
    // become one LF, but LF followed by CR is two line ends. The references &#13;&#10; stay CR and
    // LF because that rule applies only to raw characters.
    const struct {
        const char* what;
        std::string bytes;
        std::vector<Entry> expected;
    } cases[] = {
        // A comment or processing instruction is no channel: taken for one, the first
        // would add a channel at frequency 0.
        {"comments and processing instructions everywhere",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<!-- list --><?app x?>\n<ChannelList>"
         "<!-- first --><?app y?><Channel><!-- f --><Frequency>8750</Frequency><?app z?><Preset>0</Preset>"
         "<!----><PresetIndex>0</PresetIndex><Note>Jazz</Note></Channel><!-- between -->" +
             channel("9000", "Rock") + "<?app end?></ChannelList>\n<!-- after --><?app after?>\n",
         two},
        {"a document type without an internal subset",
         "<!DOCTYPE ChannelList SYSTEM \"channels.dtd\"><ChannelList>" + channels + "</ChannelList>", two},
        // An internal subset that declares nothing cannot change what the document says.
        {"an empty internal subset", "<!DOCTYPE ChannelList []><ChannelList>" + channels + "</ChannelList>", two},
        {"an internal subset of comments and processing instructions",
         "<!DOCTYPE ChannelList SYSTEM 'c.dtd' [ <!-- c --> <?app x?> ]><ChannelList>" + channels + "</ChannelList>",
         two},
        {"raw CR and CRLF read as LF, references as written",
         list(channel("8750", "a\rb\r\nc\n\r") + channel("9000", "<![CDATA[x\r\ny]]>&#13;&#10;\r")),
         {{8750, FALSE, 0, L"a\nb\nc\n\n"}, {9000, FALSE, 0, L"x\ny\r\n\n"}}},
        {"references of every kind",
         list(channel("8750", "&lt;&gt;&amp;&apos;&quot;") + channel("9000", "&#x4E2D;&#233;&#9;&#x1F4FB;&#13;&#10;")),
         {{8750, FALSE, 0, L"<>&'\""}, {9000, FALSE, 0, L"\u4e2d\u00e9\t\U0001F4FB\r\n"}}},
        {"CDATA holding markup and ]]",
         list(channel("8750", "<![CDATA[<a>&amp; ]] ]>]]>x")), {{8750, FALSE, 0, L"<a>&amp; ]] ]>x"}}},
        {"attributes, quoted either way, with > and references",
         kDeclaration + ("<ChannelList a='x>\"' b=\"&amp;&#60;'\" c = 'd'>" + channels + "</ChannelList>"), two},
        {"names beyond ASCII and a > in text",
         list("<Channel><Frequency>8750</Frequency><Preset>0</Preset><PresetIndex>0</PresetIndex><Note>a > b</Note>"
              "<\u00d1ote\u00b7x/></Channel>"),
         {{8750, FALSE, 0, L"a > b"}}},
        {"allowed characters at the edges of the ranges",
         list(channel("8750", "\xC2\x85\xE2\x80\xA8\xEF\xBF\xBD\xF4\x8F\xBF\xBF\x7F")),
         {{8750, FALSE, 0, L"\u0085\u2028\uFFFD\U0010FFFF\u007F"}}},
        {"UTF-16 with its mark",
         utf16le(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><ChannelList><Channel><Frequency>8750</Frequency>"
                 u"<Preset>0</Preset><PresetIndex>0</PresetIndex><Note>\u4e2d\U0001F4FB</Note></Channel></ChannelList>"),
         {{8750, FALSE, 0, L"\u4e2d\U0001F4FB"}}},
        {"Latin-1 named in the declaration",
         "<?xml version='1.0' encoding='ISO-8859-1'?><ChannelList>" + channel("8750", "Caf\xE9") + "</ChannelList>",
         {{8750, FALSE, 0, L"Caf\u00e9"}}},
        {"8-bit encodings expat does not know itself",
         "<?xml version='1.0' encoding='windows-1252'?><ChannelList>" + channel("8750", "\x80 Caf\xE9") +
             "</ChannelList>",
         {{8750, FALSE, 0, L"\u20AC Caf\u00e9"}}},
        {"latin1 named in the declaration",
         "<?xml version='1.0' encoding='latin1'?><ChannelList>" + channel("8750", "Caf\xE9") + "</ChannelList>",
         {{8750, FALSE, 0, L"Caf\u00e9"}}},
        {"a multi-byte encoding named UTF8, in ASCII",
         "<?xml version='1.0' encoding='UTF8'?><ChannelList>" + channels + "</ChannelList>", two},
    };

    std::vector<std::string> documents;
    for (const auto& c : cases) documents.push_back(c.bytes);
    const auto conforming = channeltest::readConformingly(documents, scratch());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        // This entry is in none of the expected lists, so a reader that added to the old list
        // instead of replacing it would fail.
        fill(manager, {{1, TRUE, 6, L"before"}});
        EXPECT_TRUE(tessaro::channels::readChannelListDocument(manager, c.bytes.data(), c.bytes.size())) << c.what;
        EXPECT_EQ(entriesOf(manager), c.expected) << c.what;
        // An ASSERT, because the optional is dereferenced below and must hold a value.
        ASSERT_TRUE(conforming[i].has_value()) << c.what << ": the conforming reader refuses it";
        std::vector<std::wstring> notes;
        for (const Entry& e : c.expected) notes.push_back(e.note);
        EXPECT_EQ(*conforming[i], notes) << c.what;
    }
}

// Saves one channel per note into a single file, then reads that file twice: with the conforming
// reader, which judges the writer on its own, and with LoadChannelList, which closes the round
// trip.
TEST_F(ChannelXmlConformanceTest, EveryNoteIsWrittenSoAConformingReaderReadsItBack) {
    // What each note reads back as: line ends as they were, and a character XML does not
    // allow as U+FFFD.
    const struct {
        std::wstring note;
        // Replacement is one for one: the four control characters of one case come back as four
        // U+FFFD, not as a shorter note.
        std::wstring expected;
    } cases[] = {
        {L"Jazz", L"Jazz"},
        {L"line\r\nbreak", L"line\r\nbreak"},
        {L"cr\ronly", L"cr\ronly"},
        {L"\r", L"\r"},
        {L"\n\r\n\r", L"\n\r\n\r"},
        {L"tab\tand\nlf", L"tab\tand\nlf"},
        {L"\u0001RDS\u001F", L"\uFFFDRDS\uFFFD"},
        {L"\u0008\u000B\u000C\u001B", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {L"\uFFFE\uFFFF", L"\uFFFD\uFFFD"},
        {std::wstring(L"lone ") + static_cast<wchar_t>(0xD800), L"lone \uFFFD"},
        {L"]]><&>\"'", L"]]><&>\"'"},
        {L"  spaces  ", L"  spaces  "},
        {L"\U0001F4FB\u00e9\u4e2d\u0085\u2028\u007F", L"\U0001F4FB\u00e9\u4e2d\u0085\u2028\u007F"},
        {L"&#13;&amp;", L"&#13;&amp;"},
    };
    std::vector<Entry> written, expected;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Frequencies rise by one per case, from 8750 to 8763, so they are distinct and table
        // order is also frequency order. A mismatch can be traced to its note by the frequency.
        written.push_back({static_cast<DWORD>(8750 + i), FALSE, 0, cases[i].note});
        expected.push_back({static_cast<DWORD>(8750 + i), FALSE, 0, cases[i].expected});
    }
    fill(manager, written);
    ASSERT_EQ(SaveChannelList(manager, kPath), 1);
    // Taken as raw bytes from disk, so the loader under test has no part in what the conforming
    // reader sees.
    const std::string document = readHost(host(kPath));

    const auto conforming = channeltest::readConformingly({document}, scratch());
    ASSERT_TRUE(conforming[0].has_value()) << "the conforming reader refuses what was written";
    std::vector<std::wstring> notes;
    for (const Entry& e : expected) notes.push_back(e.note);
    EXPECT_EQ(*conforming[0], notes);

    // A second manager, because the first still holds the original notes. The comparison is with
    // expected and not written, since characters replaced by U+FFFD on saving cannot be recovered.
    CChannelListManager again;
    ASSERT_EQ(LoadChannelList(again, kPath), 1);
    EXPECT_EQ(entriesOf(again), expected);
}

}  // namespace
