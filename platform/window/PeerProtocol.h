// The frames programs of one device exchange over their sockets in run/: a fixed header
// and a bounded payload. A frame that is short, too long, of another magic or version, or
// of a size its kind does not have, is dropped and the connection closed.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace tessaro::window::peer {

constexpr std::uint32_t kMagic = 0x4F525354;  // "TSRO"
constexpr std::uint16_t kVersion = 1;
constexpr std::uint32_t kMaxRequest = 4096;
constexpr std::uint32_t kMaxReply = 1u << 20;

enum Kind : std::uint16_t {
    kPing = 1,        // reply: u32 pid
    kPost = 2,        // MessageFrame; reply: u32 status
    kSend = 3,        // MessageFrame; reply: i64 result, u32 status (kOk: answered, the result
                      // is the procedure's; kDelivered: it arrived and is not answered yet)
    kDeactivate = 4,  // another program took the foreground
    kForeground = 5,  // u64 hwnd, u32 with owned windows; reply: u32 status
    kReactivate = 6,  // the program in front has ended: this one is in front again
    // Requests the shell answers (pen, keys, screen): kind >= kShellFirst.
    kShellFirst = 100,
    kInput = 100,       // InputFrame; reply: u32 status + text
    kScreenshot = 101,  // reply: u32 status, u32 width, u32 height, pixels
    kRotate = 102,      // u32 angle; reply: u32 status + text
    kMenu = 103,        // UTF-8 item text; reply: u32 status + text
    kAnswer = 104,      // u32 IDOK/IDYES/IDNO; reply: u32 status + text
    kState = 105,       // reply: u32 status + text
};
constexpr std::uint16_t kReplyBit = 0x8000;

struct Header {
    std::uint32_t magic;
    std::uint16_t version;
    std::uint16_t kind;
    std::uint32_t length;
};
static_assert(sizeof(Header) == 12);

struct MessageFrame {
    std::uint64_t hwnd;
    std::uint32_t message;
    std::uint32_t waitMs;  // kSend: how long the sender waits for the reply (0: 10 s)
    std::uint64_t wParam;
    std::int64_t lParam;
};
static_assert(sizeof(MessageFrame) == 32);

enum InputType : std::uint32_t { kPenDown = 1, kPenMove = 2, kPenUp = 3, kKeyDown = 4, kKeyUp = 5, kSoftKey = 6 };

struct InputFrame {
    std::uint32_t type;
    std::int32_t x;     // client coordinates of the foreground window (pen)
    std::int32_t y;
    std::uint32_t key;  // virtual key, or 0/1 for the left/right soft key
};
static_assert(sizeof(InputFrame) == 16);

// Status words of replies.
enum Status : std::uint32_t { kRefused = 0, kOk = 1, kNoWindow = 2, kBadInput = 3, kDelivered = 4 };

// The longest a sent message keeps a connection of the program it was sent to, whatever
// its sender asks; and the sender's wait for the reply beyond the time it gave.
constexpr std::uint32_t kLongestSendMs = 30000;
constexpr std::uint32_t kDefaultSendMs = 10000;
constexpr std::uint32_t kReplySlackMs = 1000;

template <typename T>
std::string pack(const T& value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof(T));
}

template <typename T>
bool unpack(const std::string& bytes, T& value, std::size_t offset = 0) {
    if (bytes.size() < offset + sizeof(T)) return false;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return true;
}

}  // namespace tessaro::window::peer
