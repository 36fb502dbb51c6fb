/*
 * Records the environment table's address, length, last entry and watched entries in take(), so
 * that changed() can compare pointers without searching by name or reading text.
 */
#include "platform/kernel/EnvironmentStamp.h"

#include <cstring>

extern char** environ;

namespace tessaro::kernel {

bool EnvironmentStamp::changed() const {
    char** const table = environ;
    if (!m_taken || table != m_table) return true;
    if (!table) return false;
    if (table[m_size] != nullptr || (m_size > 0 && table[m_size - 1] != m_last)) return true;
    // A name absent at take() has index -1 and is skipped here; adding it later shows in the end
    // check above.
    for (std::size_t i = 0; i < kWatched; ++i)
        if (m_at[i] >= 0 && table[m_at[i]] != m_entry[i]) return true;
    return false;
}

void EnvironmentStamp::take() {
    m_taken = true;
    m_table = environ;
    m_size = 0;
    m_last = nullptr;
    m_at.fill(-1);
    m_entry.fill(nullptr);
    if (!m_table) return;
    for (; m_table[m_size]; ++m_size) {
        const char* entry = m_table[m_size];
        for (std::size_t i = 0; i < kWatched; ++i) {
            if (!m_names[i]) continue;
            const std::size_t length = std::strlen(m_names[i]);
            // The '=' test keeps HOME from matching an entry such as HOMEDIR=x.
            if (std::strncmp(entry, m_names[i], length) == 0 && entry[length] == '=') {
                m_at[i] = static_cast<std::ptrdiff_t>(m_size);
                m_entry[i] = entry;
            }
        }
    }
    if (m_size > 0) m_last = m_table[m_size - 1];
}

}  // namespace tessaro::kernel
