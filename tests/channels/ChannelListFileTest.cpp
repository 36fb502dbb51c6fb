/*
 * Checks saving and loading of channel lists as XML, through real files in the host folder behind
 * \Windows and through the parser on bytes in memory. Tests fill a manager, save, load or parse,
 * then compare the entries, the preset count or the raw bytes on disk. The fixture empties that
 * folder and resets the settings first, so no test sees another's files. The tests of the list
 * switch work on the global manager as well and clear it at their end.
 */
#include "channels/ChannelListDocument.h"
#include "channels/ChannelListFile.h"
#include "channels/ChannelListManager.h"
#include "channels/ChannelListSwitch.h"
#include "platform/files/Files.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/Text.h"
#include "settings/TessaroSettings.h"
#include "tests/channels/ChannelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using channeltest::Entry;
using channeltest::entriesOf;
using channeltest::fill;

namespace {

// Must be the name the settings give list 1 after the reset: SwitchChannelList takes no path, and
// the test of the held file expects it to load this one.
constexpr LPCWSTR kPath = L"\\Windows\\Tessaro_Europe1.xml";
// Single quotes and no encoding name, exactly as the writer puts it; the byte comparisons depend
// on it.
constexpr const char* kDeclaration = "<?xml version='1.0'?>";

// Dereferences the mapping at once, so it is for paths that do map; the path climbing out of the
// root is not passed through it.
std::filesystem::path host(LPCWSTR pszPath) { return *tessaro::files::toHostPath(pszPath); }

// Binary mode keeps line ends and zero bytes as stored. A file that cannot be opened reads as an
// empty string, just like an empty file.
std::string readHost(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The length comes from the view, so zero bytes are written too, and earlier content is replaced.
void writeHost(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Fields go in as raw text without escaping, so a case can pass "256", "yes", nested tags or bytes
// of another encoding. An empty note gives <Note></Note>, not the writer's <Note/>.
std::string channel(const std::string& frequency, const std::string& preset, const std::string& index,
                    const std::string& note) {
    return "<Channel><Frequency>" + frequency + "</Frequency><Preset>" + preset + "</Preset><PresetIndex>" + index +
           "</PresetIndex><Note>" + note + "</Note></Channel>";
}

// Each test gets its own manager, fresh settings and an empty \Windows. The global
// g_ChannelManager is not touched here, so a test that uses it has to fill and clear it itself.
class ChannelListFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings object is global and the switch tests change its list number.
        channeltest::resetSettings();
        // A folder holding nothing but what the test writes.
        std::filesystem::remove_all(host(L"\\Windows"));
        // remove_all took the folder itself as well, and a save does not create the folder it
        // writes to.
        CreateDirectoryW(L"\\Windows", nullptr);
    }

    // Parses a document held in memory; the list is pre-filled so that a load that does
    // not replace it shows.
    std::vector<Entry> read(const std::string& bytes, bool* pParsed = nullptr) {
        // Index 6 and the note tell this entry from a case that itself uses frequency 1.
        fill(manager, {{1, TRUE, 6, L"before"}});
        // The size is passed along, so UTF-16 text with its zero bytes arrives whole.
        const bool bParsed = tessaro::channels::readChannelListDocument(manager, bytes.data(), bytes.size());
        if (pParsed) *pParsed = bParsed;
        return entriesOf(manager);
    }

    // Separate from g_ChannelManager, so a file can be loaded and compared without disturbing the
    // list the switch works on.
    CChannelListManager manager;
};

// Pins the format: a set preset is -1 and a clear one 0, an empty note is <Note/>, an empty list
// is <ChannelList/>, and no white space stands between elements.
TEST_F(ChannelListFileTest, WriterProducesTheDocumentByteForByte) {
    fill(manager, {{8750, TRUE, 1, L"Jazz"}, {10110, FALSE, 0, L""}});
    ASSERT_EQ(SaveChannelList(manager, kPath), 1);
    EXPECT_EQ(readHost(host(kPath)), std::string(kDeclaration) + "<ChannelList>" + channel("8750", "-1", "1", "Jazz") +
                                         "<Channel><Frequency>10110</Frequency><Preset>0</Preset>"
                                         "<PresetIndex>0</PresetIndex><Note/></Channel></ChannelList>");

    // The accented letter becomes two UTF-8 bytes and the radio sign four. Only <, & and > are
    // escaped; quote marks may stand as they are in element text.
    fill(manager, {{9000, FALSE, 0, L"Caf\u00e9 <&> \"1\" 'x' \U0001F4FB"}});
    EXPECT_EQ(tessaro::channels::writeChannelListDocument(manager),
              std::string(kDeclaration) + "<ChannelList>" +
                  channel("9000", "0", "0", "Caf\xC3\xA9 &lt;&amp;&gt; \"1\" 'x' \xF0\x9F\x93\xBB") + "</ChannelList>");

    manager.ClearChannelList();
    ASSERT_EQ(SaveChannelList(manager, kPath), 1);
    EXPECT_EQ(readHost(host(kPath)), std::string(kDeclaration) + "<ChannelList/>");
    // This entry has to vanish: loading a valid list of no channels returns 1 and still replaces
    // what was in memory.
    fill(manager, {{9000, FALSE, 0, L""}});
    EXPECT_EQ(LoadChannelList(manager, kPath), 1);
    EXPECT_EQ(manager.GetAllChannelCnt(), 0);
}

// The same two channels come with different declarations, encodings, white space, comments and
// CDATA, and every form must give the same entries.
TEST_F(ChannelListFileTest, ReaderAcceptsAnyDeclarationEncodingAndLayout) {
    // The accented letter exposes a wrong decoding: it is C3 A9 in UTF-8, the single byte E9 in
    // ISO-8859-1 and one 16-bit unit in UTF-16. Plain ASCII notes would pass either way in the
    // first two.
    const std::vector<Entry> expected = {{8750, TRUE, 1, L"Jazz \u00e9"}, {10110, FALSE, 0, L""}};
    const std::string body = "<ChannelList>" + channel("8750", "-1", "1", "Jazz \xC3\xA9") +
                             channel("10110", "0", "0", "") + "</ChannelList>";
    // White space between elements must not count as a child. Fields are matched by position, so a
    // counted line break would push Frequency out of first place.
    const std::string pretty =
        "<ChannelList>\r\n\t<Channel>\r\n\t\t<Frequency>8750</Frequency>\r\n\t\t<Preset>-1</Preset>\n"
        "\t\t<PresetIndex>1</PresetIndex>\n  <Note>Jazz \xC3\xA9</Note>\n\t</Channel>\n"
        "  <Channel> <Frequency>10110</Frequency> <Preset>0</Preset> <PresetIndex>0</PresetIndex> <Note/> </Channel>\n"
        "</ChannelList>\r\n";
    // The leading U+FEFF is the byte order mark. The units are later copied as they lie in memory,
    // so the mark shows the reader which byte order it got.
    std::u16string utf16 = u"\uFEFF<?xml version=\"1.0\" encoding=\"UTF-16\"?><ChannelList>"
                           u"<Channel><Frequency>8750</Frequency><Preset>-1</Preset><PresetIndex>1</PresetIndex>"
                           u"<Note>Jazz \u00e9</Note></Channel><Channel><Frequency>10110</Frequency><Preset>0</Preset>"
                           u"<PresetIndex>0</PresetIndex><Note></Note></Channel></ChannelList>";
    // The UTF-16 case multiplies by 2 to turn units into bytes. In the last case the note is split
    // between CDATA and plain text, and both parts must be joined.
    const std::string cases[] = {
        kDeclaration + body,
        "<?xml version=\"1.0\"?>" + body,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + body,
        "\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8' standalone='yes'?>\n" + pretty,
        body,
        "<?xml version='1.0' encoding='ISO-8859-1'?><ChannelList>" +
            channel("8750", "-1", "1", "Jazz \xE9") + channel("10110", "0", "0", "") + "</ChannelList>",
        std::string(reinterpret_cast<const char*>(utf16.data()), utf16.size() * 2),
        "<!-- saved by hand --><ChannelList><!-- one --><Channel><Frequency>8750</Frequency><Preset>-1</Preset>"
        "<PresetIndex>1</PresetIndex><Note><![CDATA[Jazz ]]>\xC3\xA9</Note></Channel>" +
            channel("10110", "0", "0", "") + "</ChannelList>",
    };
    for (const std::string& bytes : cases) {
        bool bParsed = false;
        EXPECT_EQ(read(bytes, &bParsed), expected) << bytes;
        EXPECT_TRUE(bParsed);
    }
}

// These channels are well-formed XML but not what the writer makes. Fields are expected in a fixed
// order, and one that does not match or holds no number keeps the value of the channel before.
TEST_F(ChannelListFileTest, MalformedChannelsAreReadFieldByField) {
    // Serves as the channel before: 9000, TRUE, 2 and "One" reappear wherever a later channel
    // leaves a field unset.
    const std::string f1 = channel("9000", "-1", "2", "One");
    // Traced for the fields out of order: 9300 is read, PresetIndex stands where Preset belongs
    // and Preset where PresetIndex belongs, so TRUE and 2 carry over. The fourth child is a Note,
    // so its empty text is taken.
    struct Case {
        const char* what;
        // Placed between the root tags, so loose text fits too: "junk" is a channel without
        // fields, carries 9000 over and is dropped as a repeat.
        std::string channels;
        // In the numbers case "-1", "99999999999" and "4294967295" all end as 0xFFFFFFFF, so only
        // the first of them stays. "0x10" stops at the x and gives 0. Its index "x" is no number
        // and keeps -2147483648, the clamped "2147483648" of the channel before, even though that
        // channel was dropped.
        std::vector<Entry> expected;
    } cases[] = {
        {"a repeated frequency: the first wins", f1 + channel("9000", "0", "0", "Two") + channel("9100", "0", "0", ""),
         {{9000, TRUE, 2, L"One"}, {9100, FALSE, 0, L""}}},
        {"first child not Frequency: the previous frequency, dropped",
         f1 + "<Channel><Note>x</Note><Preset>0</Preset><PresetIndex>0</PresetIndex><Note>y</Note></Channel>",
         {{9000, TRUE, 2, L"One"}}},
        {"no Frequency in the first channel: frequency 0",
         "<Channel><Other/><Preset>1</Preset><PresetIndex>4</PresetIndex><Note>z</Note></Channel>",
         {{0, TRUE, 4, L"z"}}},
        {"missing fields keep the previous channel's", f1 + "<Channel><Frequency>9200</Frequency></Channel>",
         {{9000, TRUE, 2, L"One"}, {9200, TRUE, 2, L"One"}}},
        {"fields out of order are ignored",
         f1 + "<Channel><Frequency>9300</Frequency><PresetIndex>5</PresetIndex><Preset>0</Preset><Note/></Channel>",
         {{9000, TRUE, 2, L"One"}, {9300, TRUE, 2, L""}}},
        {"preset flag: low 8 bits of the number",
         channel("1", "1", "0", "") + channel("2", "-1", "0", "") + channel("3", "0", "0", "") +
             channel("4", "256", "0", "") + channel("5", "257", "0", "") + channel("6", "yes", "0", "") +
             channel("7", "", "0", ""),
         {{1, TRUE, 0, L""}, {2, TRUE, 0, L""}, {3, FALSE, 0, L""}, {4, FALSE, 0, L""}, {5, TRUE, 0, L""},
          {6, TRUE, 0, L""}, {7, TRUE, 0, L""}}},
        {"numbers: leading space and sign, trailing junk, out of range",
         channel(" 9400xyz", "0", "+3", "") + channel("-1", "0", "-7", "") + channel("99999999999", "0", "1", "") +
             channel("4294967295", "0", "2147483648", "") + channel("0x10", "0", "x", ""),
         {{9400, FALSE, 3, L""}, {0xFFFFFFFFu, FALSE, -7, L""}, {0, FALSE, -2147483647 - 1, L""}}},
        {"a note's text is all the text inside it", channel("9500", "0", "0", "a<b>b<c>c</c></b>d<![CDATA[<e>]]>"),
         {{9500, FALSE, 0, L"abcd<e>"}}},
        {"stray text in the root counts as a channel", f1 + "junk" + channel("9600", "0", "0", ""),
         {{9000, TRUE, 2, L"One"}, {9600, FALSE, 0, L""}}},
        {"extra children after the fourth are ignored",
         "<Channel><Frequency>9700</Frequency><Preset>0</Preset><PresetIndex>0</PresetIndex><Note>n</Note>"
         "<Frequency>1</Frequency></Channel>",
         {{9700, FALSE, 0, L"n"}}},
    };
    for (const Case& c : cases) {
        bool bParsed = false;
        EXPECT_EQ(read(std::string(kDeclaration) + "<ChannelList>" + c.channels + "</ChannelList>", &bParsed),
                  c.expected)
            << c.what;
        // Odd fields are no parse failure; a load would move a file that fails to parse aside.
        EXPECT_TRUE(bParsed) << c.what;
    }
    // Any root name, and a root without children.
    EXPECT_EQ(read("<Anything>" + f1 + "</Anything>"), (std::vector<Entry>{{9000, TRUE, 2, L"One"}}));
    // No children means a valid list of none, so the pre-filled entry must be gone.
    EXPECT_EQ(read("<ChannelList></ChannelList>"), std::vector<Entry>{});
}

// Round trip through the file with notes chosen to strain the escaping, for lists of many lengths.
TEST_F(ChannelListFileTest, SavedListsLoadBackExactly) {
    // The fixed seed repeats the same lists from run to run, so a reported round can be replayed.
    std::mt19937 rng(42);
    // Each piece can be lost in its own way: a parser turns a raw "\r\n" into "\n", "&amp;" must
    // come back as five characters and not as one, and notes of blanks alone must not be dropped
    // as layout.
    const std::wstring pieces[] = {L"Radio", L" ", L"<&>", L"\"'", L"]]>", L"\r\n", L"\t", L"\u00e9\u4e2d",
                                   L"\U0001F4FB", L"\u0001", L"&amp;", L"  "};
    for (int round = 0; round < 20; ++round) {
        std::vector<Entry> entries;
        // The whole DWORD range, so values above 2147483647 have to come back unsigned.
        std::uniform_int_distribution<DWORD> frequency(0, 0xFFFFFFFFu);
        // Round 0 is the empty list, the others have 1 to 150 entries before duplicates are
        // dropped.
        const int nCount = round == 0 ? 0 : 1 + static_cast<int>(rng() % 150);
        for (int i = 0; i < nCount; ++i) {
            std::wstring note;
            const int nPieces = static_cast<int>(rng() % 6);
            for (int p = 0; p < nPieces; ++p) note += pieces[rng() % std::size(pieces)];
            // 257 units and the surrogate pair of the radio sign make 259, which leaves one of
            // MAX_PATH for the terminator.
            if (rng() % 10 == 0) note = std::wstring(257, L'x') + L"\U0001F4FB";  // fills the field exactly
            // The flag is derived from the index, so index 0 always goes with FALSE.
            const int nPreset = static_cast<int>(rng() % 7);
            entries.push_back({frequency(rng), static_cast<BOOLEAN>(nPreset != 0), nPreset, note});
        }
        fill(manager, entries);
        entries = entriesOf(manager);  // duplicates dropped
        // XML 1.0 has no way to hold U+0001, so it is expected back as U+FFFD. Only the expected
        // copy is changed; the manager still saves the original character.
        for (Entry& e : entries) std::replace(e.note.begin(), e.note.end(), L'\u0001', L'\uFFFD');  // not XML
        ASSERT_EQ(SaveChannelList(manager, kPath), 1);
        // Cleared so that the entries compared below can only come from the file.
        manager.ClearChannelList();
        ASSERT_EQ(LoadChannelList(manager, kPath), 1);
        EXPECT_EQ(entriesOf(manager), entries) << "round " << round;
        // The manager counts presets apart from the entries, so equal entries alone would not show
        // that the load rebuilt the count.
        EXPECT_EQ(manager.m_dwPresetChannelCount.load(),
                  static_cast<DWORD>(std::count_if(entries.begin(), entries.end(), [](auto& e) { return e.bPreset; })));
    }
    // Nothing but the list itself is left in the folder.
    for (const auto& file : std::filesystem::directory_iterator(host(L"\\Windows"))) {
        EXPECT_EQ(file.path().filename(), "Tessaro_Europe1.xml");
    }
}

// Loading and saving differ on failure: a load that finds no list returns 0 and empties the
// manager, a save that cannot write returns 0 and keeps it. The paths are an absent file, an
// absent folder, a climb out of the root and a folder where a file belongs.
TEST_F(ChannelListFileTest, MissingFilesAndBadPathsGiveAnEmptyList) {
    const LPCWSTR paths[] = {kPath, L"\\No Such Folder\\Tessaro_Europe1.xml", L"\\Windows\\..\\..\\escape.xml",
                             L"\\Windows"};
    for (const LPCWSTR path : paths) {
        // Filled anew for each path, as the load before has emptied it.
        fill(manager, {{9000, TRUE, 1, L"kept in memory"}});
        EXPECT_EQ(LoadChannelList(manager, path), 0) << tessaro::text::toUtf8(path);
        EXPECT_EQ(manager.GetAllChannelCnt(), 0);
        EXPECT_EQ(manager.m_dwPresetChannelCount.load(), 0u);
    }
    // A folder given as the list must stay where it is, unlike a file that does not parse, which
    // is moved aside.
    EXPECT_TRUE(std::filesystem::is_directory(host(L"\\Windows")));

    fill(manager, {{9000, TRUE, 1, L"x"}});
    EXPECT_EQ(SaveChannelList(manager, L"\\No Such Folder\\Tessaro_Europe1.xml"), 0);
    EXPECT_FALSE(std::filesystem::exists(tessaro::files::fsRoot() / "No Such Folder"));
    EXPECT_EQ(SaveChannelList(manager, L"\\Windows\\..\\..\\escape.xml"), 0);
    EXPECT_EQ(manager.GetAllChannelCnt(), 1);  // a failed save leaves the list alone
}

TEST_F(ChannelListFileTest, AFailedSaveLeavesTheOldFileWhole) {
    fill(manager, {{9000, TRUE, 1, L"old"}});
    ASSERT_EQ(SaveChannelList(manager, kPath), 1);
    const std::string old = readHost(host(kPath));
    // A folder in the way of the rename: the save fails and leaves no temporary file.
    const LPCWSTR kBlocked = L"\\Windows\\Tessaro_Europe2.xml";
    // The inner folder makes the target non-empty, so neither a rename nor a plain remove can
    // clear the way.
    std::filesystem::create_directories(host(kBlocked) / "inside");
    fill(manager, {{9100, FALSE, 0, L"new"}});
    EXPECT_EQ(SaveChannelList(manager, kBlocked), 0);
    // Removed before the scan, so that any name there other than list 1's is a leftover of the
    // failed save.
    std::filesystem::remove_all(host(kBlocked));
    EXPECT_EQ(readHost(host(kPath)), old);
    for (const auto& file : std::filesystem::directory_iterator(host(L"\\Windows"))) {
        EXPECT_EQ(file.path().filename(), "Tessaro_Europe1.xml");
    }
}

// A lock, not age or content, tells a save in progress from a leftover. Of the three temporaries,
// the unlocked one of this list goes, the one of list 2 stays, and the locked one stays until its
// lock is released.
TEST_F(ChannelListFileTest, LoadRemovesWhatKilledSavesLeftButNotASaveInProgress) {
    fill(manager, {{9000, TRUE, 1, L"kept"}});
    ASSERT_EQ(SaveChannelList(manager, kPath), 1);
    // A temporary is the list's own file name plus ".tmp-" and a suffix; the part in front is how
    // a load knows which leftovers are its own.
    const std::filesystem::path stale = host(kPath).string() + ".tmp-a1B2c3";
    const std::filesystem::path other = host(L"\\Windows\\Tessaro_Europe2.xml").string() + ".tmp-a1B2c3";
    const std::filesystem::path writing = host(kPath).string() + ".tmp-Zz9Yy8";
    writeHost(stale, "<?xml version='1.0'?><Channel");
    writeHost(other, "half");
    writeHost(writing, "being written");
    // A save still writing holds its temporary locked.
    const int held = ::open(writing.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    // flock belongs to the open file description, so it holds against another open of the same
    // file even within this process.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    EXPECT_EQ(LoadChannelList(manager, kPath), 1);
    EXPECT_EQ(entriesOf(manager), (std::vector<Entry>{{9000, TRUE, 1, L"kept"}}));
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(other));  // another list's: not this load's business
    EXPECT_TRUE(std::filesystem::exists(writing));
    ::close(held);

    // With the list itself missing the leftovers still go.
    std::filesystem::remove(host(kPath));
    // Closing the descriptor released the lock, so the same file now counts as a leftover. It goes
    // even though the load itself returns 0.
    EXPECT_EQ(LoadChannelList(manager, kPath), 0);
    EXPECT_FALSE(std::filesystem::exists(writing));
}

// Moving the file to ".bad" keeps its bytes for later, where the next save would otherwise write
// over them.
TEST_F(ChannelListFileTest, AFileThatDoesNotParseIsMovedAside) {
    std::filesystem::path bad = host(kPath);
    // Appends to the whole name, giving Tessaro_Europe1.xml.bad; the extension is not replaced.
    bad += ".bad";
    // The four zero bytes need their explicit length, since a plain literal would end at the first
    // of them.
    const std::string broken[] = {
        "",
        "<?xml version='1.0'?>",
        "<ChannelList><Channel><Frequency>8750</Frequency>",  // cut short by a crash
        std::string("\0\0\0\0", 4),
        "not xml at all",
        "<ChannelList><Channel></ChannelList>",
    };
    tessaro::kernel::setDebugCapture(true);
    for (const std::string& bytes : broken) {
        // Without this the log line of the first case would satisfy all the later ones.
        tessaro::kernel::clearCapturedDebugOutput();
        writeHost(host(kPath), bytes);
        fill(manager, {{9000, TRUE, 1, L"x"}});
        EXPECT_EQ(LoadChannelList(manager, kPath), 0);
        EXPECT_EQ(manager.GetAllChannelCnt(), 0);
        EXPECT_EQ(manager.m_dwPresetChannelCount.load(), 0u);
        // The name must be free again, or the next load would meet the same broken file.
        EXPECT_FALSE(std::filesystem::exists(host(kPath)));
        EXPECT_EQ(readHost(bad), bytes);  // replaces the older one
        EXPECT_NE(tessaro::kernel::capturedDebugOutput().find(
                      L"[TESSARO APP] LoadChannelList() \\Windows\\Tessaro_Europe1.xml is not a channel list: moved to "
                      L"\\Windows\\Tessaro_Europe1.xml.bad\r\n"),
                  std::wstring::npos);
    }
    tessaro::kernel::setDebugCapture(false);
    // The next save starts a fresh list and leaves the kept one alone.
    fill(manager, {{9000, TRUE, 1, L"x"}});
    EXPECT_EQ(SaveChannelList(manager, kPath), 1);
    EXPECT_EQ(LoadChannelList(manager, kPath), 1);
    EXPECT_EQ(entriesOf(manager), (std::vector<Entry>{{9000, TRUE, 1, L"x"}}));
    EXPECT_TRUE(std::filesystem::exists(bad));
}

// Covers the number of channels, the length of a note, the depth of nesting and the size of the
// file.
TEST_F(ChannelListFileTest, HugeAndHostileInputsStayBounded) {
    // 100 000 channels in a file of about 10 MB.
    std::string big = kDeclaration + std::string("<ChannelList>");
    big.reserve(11u * 1000 * 1000);
    for (DWORD i = 0; i < 100000; ++i) {
        // Every fiftieth channel is a preset, so 100000 / 50 = 2000 are counted. The frequencies
        // differ, so none is dropped, and the last one is 100000 + 99999 = 199999.
        big += channel(std::to_string(100000 + i), i % 50 ? "0" : "-1", i % 50 ? "0" : "3", "Station name padding " + std::to_string(i));
    }
    big += "</ChannelList>";
    // Makes sure the size is really reached, so the load below shows that a file of over 10
    // million bytes is accepted.
    ASSERT_GT(big.size(), 10u * 1000 * 1000);
    writeHost(host(kPath), big);
    EXPECT_EQ(LoadChannelList(manager, kPath), 1);
    EXPECT_EQ(manager.GetAllChannelCnt(), 100000);
    EXPECT_EQ(manager.m_dwPresetChannelCount.load(), 2000u);
    CHANNELINFO info{};
    ASSERT_TRUE(manager.GetChannel(99999, &info));
    EXPECT_EQ(info.dwFrequency, 199999u);
    EXPECT_STREQ(info.szNote, L"Station name padding 99999");

    // A note of 10 000 characters and a deep nest inside a note.
    std::string deep;
    // A reader that called itself for each level could run out of stack at 100 000 levels.
    for (int i = 0; i < 100000; ++i) deep += "<n>";
    deep += "deep";
    for (int i = 0; i < 100000; ++i) deep += "</n>";
    const std::vector<Entry> got = read(kDeclaration + std::string("<ChannelList>") +
                                        channel("1", "0", "0", std::string(10000, 'w')) +
                                        channel("3", "0", "0", deep) + "</ChannelList>");
    ASSERT_EQ(got.size(), 2u);
    // A note that is too long is cut to MAX_PATH - 1 units; the channel itself is kept.
    EXPECT_EQ(got[0].note, std::wstring(259, L'w'));
    EXPECT_EQ(got[1].note, L"deep");

    // Past the size limit the file is no channel list.
    std::filesystem::resize_file(host(kPath), CHANNEL_LIST_FILE_LIMIT + 1);
    // One byte over the limit is treated like a file that does not parse: 0, an empty list, and
    // the file moved aside.
    EXPECT_EQ(LoadChannelList(manager, kPath), 0);
    EXPECT_EQ(manager.GetAllChannelCnt(), 0);
    std::filesystem::path bad = host(kPath);
    EXPECT_TRUE(std::filesystem::exists(bad += ".bad"));
}

// The refresh procedure gets no argument, so the count has to live outside the test.
int g_nRefreshes = 0;
void CountRefresh() { ++g_nRefreshes; }

// A switch saves the list in use, toggles the number in the settings and loads the other list, so
// the number goes 1, 2, 1 and each list must reach its own file on the way.
TEST_F(ChannelListFileTest, SwitchingTwiceComesBackToTheFirstListAndSavesBoth) {
    const LPCWSTR kList2 = L"\\Windows\\Tessaro_Europe2.xml";
    fill(g_ChannelManager, {{9000, TRUE, 1, L"list one"}, {9100, FALSE, 0, L""}});
    const std::vector<Entry> list1 = entriesOf(g_ChannelManager);

    SwitchChannelList();  // no preset buttons yet: nothing to refresh
    EXPECT_EQ(g_TessaroSettings.GetChannelList(), 2u);
    EXPECT_STREQ(g_TessaroSettings.GetXMLFileName(), kList2);
    EXPECT_EQ(g_ChannelManager.GetAllChannelCnt(), 0);  // list 2 had no file yet
    fill(g_ChannelManager, {{10000, TRUE, 2, L"list two"}});

    // Set only after the first switch, so the count of 1 belongs to the second alone.
    SetPresetRefreshProc(CountRefresh);
    SwitchChannelList();
    EXPECT_EQ(g_nRefreshes, 1);
    EXPECT_EQ(g_TessaroSettings.GetChannelList(), 1u);
    EXPECT_EQ(entriesOf(g_ChannelManager), list1);
    // Loaded into the fixture's manager, which leaves the global list as the switch made it.
    EXPECT_EQ(LoadChannelList(manager, kList2), 1);
    EXPECT_EQ(entriesOf(manager), (std::vector<Entry>{{10000, TRUE, 2, L"list two"}}));
    // The procedure is global and would be called by switches in later tests.
    SetPresetRefreshProc(nullptr);
    g_ChannelManager.ClearChannelList();
}

// HoldChannelListFile covers a start that has not read its list: what is in memory then must not
// replace the file. The hold ends when a list is loaded, even if that load finds no file.
TEST_F(ChannelListFileTest, AHeldFileIsKeptFromSavesUntilAListIsRead) {
    const LPCWSTR kList2 = L"\\Windows\\Tessaro_Europe2.xml";
    fill(manager, {{9000, TRUE, 1, L"the person's"}, {9100, FALSE, 0, L""}});
    ASSERT_EQ(SaveChannelList(manager, kPath), 1);
    const std::string file = readHost(host(kPath));

    // Came up without reading it: neither a save nor the switch to list 2 writes list 1.
    g_ChannelManager.ClearChannelList();
    HoldChannelListFile();
    fill(g_ChannelManager, {{10000, TRUE, 2, L"set meanwhile"}});
    // The result is 1 although nothing is written, so only the byte comparison shows the hold.
    EXPECT_EQ(SaveChannelList(kPath), 1);
    EXPECT_EQ(readHost(host(kPath)), file);
    SwitchChannelList();
    EXPECT_EQ(readHost(host(kPath)), file);
    EXPECT_FALSE(std::filesystem::exists(host(kList2)));

    // List 2 has been read (there was none): it is saved again, and list 1 comes back whole.
    fill(g_ChannelManager, {{10100, TRUE, 3, L"list two"}});
    // With the hold over, this switch does write list 2 before it loads list 1.
    SwitchChannelList();
    EXPECT_EQ(g_TessaroSettings.GetChannelList(), 1u);
    // The fixture's manager still has the entries saved at the start; this comparison must come
    // before the load below replaces them.
    EXPECT_EQ(entriesOf(g_ChannelManager), entriesOf(manager));
    EXPECT_EQ(LoadChannelList(manager, kList2), 1);
    EXPECT_EQ(entriesOf(manager), (std::vector<Entry>{{10100, TRUE, 3, L"list two"}}));
    g_ChannelManager.ClearChannelList();
}

}  // namespace
