// Memory the programs of the phone share through files of the device folder: mapped files,
// the locks that live in them, and the boot they were made in (a lock or a time kept in
// such a file means nothing in a later boot of the machine).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include <pthread.h>
#include <sys/types.h>

namespace tessaro::base {

// This boot of the machine, as a number (0 where the kernel does not say).
std::uint64_t bootId();

// The file at `path`, made if missing, at least `bytes` long and mapped shared for reading
// and writing; null where it cannot be. Its blocks are reserved before it is mapped: a
// mapped page that a full disk could not take would kill the program at its first touch.
void* mapSharedFile(const std::filesystem::path& path, std::size_t bytes, mode_t mode = 0644);

// Makes `lock`, inside a shared mapping, a mutex every process that maps it can take, and
// robust: when its holder dies the next taker gets it (EOWNERDEAD) instead of waiting for
// ever.
bool makeSharedRobustMutex(pthread_mutex_t& lock);

}  // namespace tessaro::base
