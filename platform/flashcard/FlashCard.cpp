// Storage cards of the simulated phone. The device folder's "cards" file lists the
// inserted cards; each is mounted as a folder of that name at the root of fs/ (a broken
// card as a plain file, like a card whose file system the phone cannot read). A removed
// card's folder is parked under "cards-out/" so its files come back when it is inserted
// again.
#include "platform/flashcard/FlashCard.h"

#include "platform/base/DeviceFolder.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/KernelObject.h"
#include "platform/kernel/Text.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tessaro::flashcard {
namespace {

std::filesystem::path cardsFile() { return device::folder() / "cards"; }
std::filesystem::path parkFolder() { return device::folder() / "cards-out"; }

// Serialises console changes of the card list across processes.
class CardLock {
public:
    // flock waits until the current holder is done. insertCard and removeCard take the lock before
    // readCards and keep it until they return, so no other change gets between reading and writing
    // the list.
    CardLock() : fd_(::open((device::folder() / "cards.lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600)) {
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~CardLock() {
        // Closing the descriptor also releases the lock; the lock file itself stays.
        if (fd_ >= 0) ::close(fd_);
    }
    CardLock(const CardLock&) = delete;
    CardLock& operator=(const CardLock&) = delete;

private:
    int fd_;
};

// One folder name that the card list keeps as it is: its lines end at a line break, a tab
// comes before the broken mark, and a line starting with '#' is skipped.
bool validName(const std::wstring& name) {
    // A name of MAX_PATH characters would leave no room for the terminator in cFileName.
    if (name.empty() || name.size() >= MAX_PATH || name == L"." || name == L".." || name[0] == L'#') return false;
    if (std::any_of(name.begin(), name.end(), [](wchar_t c) { return c < 0x20 || c == 0x7f; })) return false;
    return name.find_first_of(L"\\/:") == std::wstring::npos;
}

std::vector<Card> readCards() {
    std::vector<Card> cards;
    std::ifstream in(cardsFile());
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        Card card;
        const std::string brokenMark = "\tbroken";
        // The mark is 7 characters, so the 11-character line of a broken card named Card is cut to
        // 4. A line holding nothing but the mark is not cut, and validName then rejects it for its
        // tab.
        if (line.size() > brokenMark.size() && line.compare(line.size() - brokenMark.size(), brokenMark.size(), brokenMark) == 0) {
            card.broken = true;
            line.resize(line.size() - brokenMark.size());
        }
        card.name = text::toWide(line);
        // A line whose name fails the check is dropped, so the paths later built from the list
        // stay directly under fs/ or cards-out/.
        if (validName(card.name)) cards.push_back(std::move(card));
    }
    return cards;
}

// Writes the whole list to a temporary file and renames it over the old one, so insertedCards,
// which takes no lock, reads either the old or the new list. Lines that readCards skipped, such as
// those starting with #, are not written back.
bool writeCards(const std::vector<Card>& cards) {
    const auto tmp = cardsFile().string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        for (const auto& card : cards) out << text::toUtf8(card.name) << (card.broken ? "\tbroken" : "") << "\n";
        // Flushing first brings a failed write, such as on a full disk, to light before the old
        // list is replaced. The block then closes the stream ahead of the rename.
        out.flush();
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, cardsFile(), ec);
    return !ec;
}

// The name must have passed validName; removeCard relies on having found it in the list, where
// readCards has checked it.
std::filesystem::path mountPoint(const std::wstring& name) {
    return device::folder() / "fs" / text::toUtf8(name);
}

class CardSearch final : public kernel::KernelObject {
public:
    std::vector<Card> cards;
    std::size_t next = 0;
};

void fill(const Card& card, LPWIN32_FIND_DATAW data) {
    *data = WIN32_FIND_DATAW{};
    data->dwFileAttributes = card.broken ? FILE_ATTRIBUTE_ARCHIVE : FILE_ATTRIBUTE_DIRECTORY;
    text::copyTo(data->cFileName, MAX_PATH, card.name);
}

}  // namespace

std::vector<Card> insertedCards() { return readCards(); }

bool insertCard(const std::wstring& name, bool broken, std::string* error) {
    if (!validName(name)) {
        if (error) *error = "a card name is one folder name (no \\, /, :, .., control characters or leading #)";
        return false;
    }
    CardLock lock;
    auto cards = readCards();
    if (std::any_of(cards.begin(), cards.end(), [&](const Card& c) { return c.name == name; })) {
        if (error) *error = "card '" + text::toUtf8(name) + "' is already inserted";
        return false;
    }
    std::error_code ec;
    const auto mount = mountPoint(name);
    // The phone may have its own folder of that name, such as \Windows; mounting there would mix
    // its files with the card's.
    if (std::filesystem::exists(mount, ec)) {
        if (error) *error = "the phone already has a folder or file '" + text::toUtf8(name) + "' at its root";
        return false;
    }
    std::filesystem::create_directories(mount.parent_path(), ec);
    const auto parked = parkFolder() / text::toUtf8(name);
    if (broken) {
        std::ofstream(mount) << "unreadable file system\n";
    } else if (std::filesystem::is_directory(parked, ec)) {
        // Moving the parked folder back restores the files and leaves nothing parked, so a later
        // removal finds the place free.
        std::filesystem::rename(parked, mount, ec);
    } else {
        std::filesystem::create_directory(mount, ec);
    }
    if (ec) {
        if (error) *error = "cannot mount the card: " + ec.message();
        return false;
    }
    cards.push_back(Card{name, broken});
    if (!writeCards(cards)) {
        if (error) *error = "cannot write " + cardsFile().string();
        return false;
    }
    return true;
}

bool removeCard(const std::wstring& name, std::string* error) {
    CardLock lock;
    auto cards = readCards();
    const auto it = std::find_if(cards.begin(), cards.end(), [&](const Card& c) { return c.name == name; });
    if (it == cards.end()) {
        if (error) *error = "no card '" + text::toUtf8(name) + "' is inserted";
        return false;
    }
    // Copied before erase, which invalidates the iterator.
    const bool broken = it->broken;
    cards.erase(it);
    std::error_code ec;
    const auto mount = mountPoint(name);
    if (broken) {
        // Only the placeholder file goes. A folder parked under the same name is untouched and
        // comes back when the card is next inserted unbroken.
        std::filesystem::remove(mount, ec);
    } else {
        std::filesystem::create_directories(parkFolder(), ec);
        const auto parked = parkFolder() / text::toUtf8(name);
        // A rename onto a non-empty directory fails, so an older parked folder of this name is
        // cleared out first; its files are lost.
        std::filesystem::remove_all(parked, ec);
        std::filesystem::rename(mount, parked, ec);
    }
    if (!writeCards(cards)) {
        if (error) *error = "cannot write " + cardsFile().string();
        return false;
    }
    return true;
}

}  // namespace tessaro::flashcard

HANDLE FindFirstFlashCard(LPWIN32_FIND_DATAW lpFindFlashData) {
    if (!lpFindFlashData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    auto search = std::make_shared<tessaro::flashcard::CardSearch>();
    // The search holds its own copy of the list, so cards inserted or removed later do not change
    // what this handle returns.
    search->cards = tessaro::flashcard::insertedCards();
    if (search->cards.empty()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return INVALID_HANDLE_VALUE;
    }
    tessaro::flashcard::fill(search->cards[0], lpFindFlashData);
    search->next = 1;
    return tessaro::kernel::registerObject(search);
}

BOOL FindNextFlashCard(HANDLE hFlashCard, LPWIN32_FIND_DATAW lpFindFlashData) {
    auto search = tessaro::kernel::lookup<tessaro::flashcard::CardSearch>(hFlashCard);
    if (!search || !lpFindFlashData) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (search->next >= search->cards.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    tessaro::flashcard::fill(search->cards[search->next++], lpFindFlashData);
    return TRUE;
}
