// The phone's storage-card search: one entry per inserted card, named by the folder the
// system mounts it as (a folder at the root of the file system). Close with FindClose.
#pragma once

#include "platform/files/Files.h"

#include <string>
#include <vector>

// Returns a search handle positioned on the first card (its folder name in cFileName),
// or INVALID_HANDLE_VALUE when no card is inserted.
HANDLE FindFirstFlashCard(LPWIN32_FIND_DATAW lpFindFlashData);
// Non-zero while another card was found.
BOOL FindNextFlashCard(HANDLE hFlashCard, LPWIN32_FIND_DATAW lpFindFlashData);

namespace tessaro::flashcard {

// The console's view: cards are listed in the device folder's "cards" file, one line
// each ("NAME" or "NAME broken"); a broken card is mounted as a plain file, not a folder.
struct Card {
    std::wstring name;
    bool broken = false;
};
std::vector<Card> insertedCards();
// Inserting creates the card's mount point under fs/; removing deletes the entry only
// (the card's files stay with the card, in a folder outside fs/).
bool insertCard(const std::wstring& name, bool broken, std::string* error);
bool removeCard(const std::wstring& name, std::string* error);

}  // namespace tessaro::flashcard
