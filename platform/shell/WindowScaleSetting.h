// The scale of the phone's desktop window, remembered from one start to the next in the
// device folder's window.conf (a setting of this desktop, not of the phone, so it stays
// out of the phone's registry).
#pragma once

#include <optional>

namespace tessaro::shell {

// The remembered scale, or nullopt when there is none or the file holds no valid one.
std::optional<double> rememberedScale();
// Replaces the file atomically; a failure to write only loses the setting.
void rememberScale(double scale);

}  // namespace tessaro::shell
