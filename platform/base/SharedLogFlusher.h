// The log flusher of a process: one thread that writes the lines this process's writers
// staged in the shared logs (SharedLogFile) a moment after they were staged, and sleeps
// while nothing is staged. It has descriptors of its own for each log, so it never shares
// a writer's; it writes what every program staged, not only this one's. At a normal exit
// it writes what is left.
#pragma once

#include "platform/base/SharedLogFile.h"

#include <filesystem>

namespace tessaro::base::logflusher {

// The flusher looks after the log of `file` (one count per call; unwatch() gives it back).
void watch(const SharedLogFile& file);
void unwatch(const std::filesystem::path& path);
// A line was staged: the thread flushes shortly. Asks the kernel for nothing while the
// thread is already at work. False in a forked child, which has no such thread: the
// caller flushes itself.
bool wake();
// Makes the flusher now. A program that forks while another thread holds a lock of its own
// and stages a line must have made it first, so that the fork takes the flusher's lock
// after its own (fork handlers run in the reverse order they were made in).
void prepare();

}  // namespace tessaro::base::logflusher
