// Inside the drawing layer: how DrawTextW turns a text and its format flags into lines:
// prefix marks, line breaks, word breaks and ellipses. Pure, measured through a callback.
#pragma once

#include "platform/gdi/Gdi.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::gdi {

struct TextLine {
    std::wstring text;
    int underline = -1;  // index in text of the character a "&" marked, or -1
};

using MeasureFn = std::function<int(std::wstring_view)>;

// Lines of text for a box boxWidth wide under the DT_ flags of format.
std::vector<TextLine> layoutText(std::wstring_view text, UINT format, int boxWidth, const MeasureFn& width);

}  // namespace tessaro::gdi
