// The name SQLite is given for a database file. SQLite's file layer takes names of about
// 500 bytes at most and follows every symbolic link in them, while a Linux path may have
// 4096. A file in a folder too deep for SQLite is named /proc/self/fd/N/NAME instead, N
// this process's handle on the folder, and opened through a file layer that takes the
// name as it is given.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace tessaro::registry {

class FolderHandle;

struct DatabaseName {
    std::string name;             // what sqlite3_open_v2 is given
    const char* vfs = nullptr;    // the file layer to open it with (null: SQLite's own)
    // Keeps N open, and the same N for every connection of this process to the folder
    // (SQLite keeps the first connection's name of the shared-memory file); released only
    // after the connection is closed.
    std::shared_ptr<FolderHandle> folder;
};

// The plain path when SQLite can take it. Otherwise the short name; an empty name when
// the folder cannot be opened (errno tells why).
DatabaseName databaseName(const std::filesystem::path& path);

}  // namespace tessaro::registry
