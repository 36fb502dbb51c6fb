/*
 * Picks one of four PNG images linked into the program from the icon bits of a message box type
 * and draws it scaled into a rectangle. The images are decoded together on the first draw that
 * needs one and kept until the process ends; a PNG that fails to decode leaves an empty image in
 * its place.
 */
#include "platform/shell/BoxIcons.h"

#include "platform/gdi/ImageCodec.h"
#include "platform/window/WindowTypes.h"

#include <array>
#include <cstdint>
#include <span>

extern "C" {
extern const std::uint8_t tessaro_shell_box_warning[], tessaro_shell_box_warning_end[];
extern const std::uint8_t tessaro_shell_box_error[], tessaro_shell_box_error_end[];
extern const std::uint8_t tessaro_shell_box_question[], tessaro_shell_box_question_end[];
extern const std::uint8_t tessaro_shell_box_information[], tessaro_shell_box_information_end[];
}

namespace tessaro::shell {
namespace {

// The order must match the initialiser in sign(), which is indexed by these values; kSigns is
// their count and sizes the array.
enum Sign { Warning, Error, Question, Information, kSigns };

tessaro::gdi::DecodedImage decode(const std::uint8_t* from, const std::uint8_t* to) {
    auto r = tessaro::gdi::decodePng(std::span<const std::uint8_t>(from, static_cast<std::size_t>(to - from)));
    return r.ok ? std::move(r.image) : tessaro::gdi::DecodedImage{};
}

// Decoded once: a box is drawn at every frame it is up.
const tessaro::gdi::DecodedImage& sign(Sign s) {
    static const std::array<tessaro::gdi::DecodedImage, kSigns> images{
        decode(tessaro_shell_box_warning, tessaro_shell_box_warning_end),
        decode(tessaro_shell_box_error, tessaro_shell_box_error_end),
        decode(tessaro_shell_box_question, tessaro_shell_box_question_end),
        decode(tessaro_shell_box_information, tessaro_shell_box_information_end),
    };
    return images[s];
}

}  // namespace

void drawBoxIcon(HDC dc, const RECT& r, UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONEXCLAMATION: tessaro::gdi::drawDecodedScaled(dc, r, sign(Warning)); break;
    case MB_ICONHAND: tessaro::gdi::drawDecodedScaled(dc, r, sign(Error)); break;
    case MB_ICONQUESTION: tessaro::gdi::drawDecodedScaled(dc, r, sign(Question)); break;
    case 0: break;
    // Takes the information kind and any other non-zero value within the mask, so an unlisted icon
    // kind still gets a sign.
    default: tessaro::gdi::drawDecodedScaled(dc, r, sign(Information)); break;
    }
}

}  // namespace tessaro::shell
