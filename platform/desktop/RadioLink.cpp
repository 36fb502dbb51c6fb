#include "platform/desktop/RadioLink.h"

#include "platform/registry/Registry.h"
#include "platform/window/Window.h"

#include <cstdint>
#include <mutex>

namespace tessaro::desktop {
namespace {

const wchar_t kStateKey[] = L"System\\State\\Velmora\\Tessaro";
const wchar_t kRdsKey[] = L"System\\State\\Velmora\\Tessaro\\RDS";

// The radio's control messages for other programs (WM_APP + 0x66 ... 0x69).
constexpr UINT kTessaroOn = 0x8066;
constexpr UINT kTessaroOff = 0x8067;
constexpr UINT kTessaroSeekUp = 0x8068;
constexpr UINT kTessaroSeekDown = 0x8069;

// Registry callbacks carry a DWORD of user data: the links are numbered.
std::mutex g_linksMutex;
std::vector<RadioLink*>& links() {
    static std::vector<RadioLink*> v;
    return v;
}

}  // namespace

RadioLink::RadioLink(DWORD pid) : pid_(pid) {}

RadioLink::~RadioLink() {
    for (HANDLE h : notifications_) RegistryCloseNotification(h);
    std::lock_guard g(g_linksMutex);
    for (auto& l : links())
        if (l == this) l = nullptr;
}

HWND RadioLink::window() const {
    HWND h = FindWindowW(L"FM Radio", nullptr);
    if (!h) return nullptr;
    DWORD owner = 0;
    GetWindowThreadProcessId(h, &owner);
    // Another radio of the same phone: this one is a second copy on its way out.
    return owner == pid_ ? h : nullptr;
}

RadioState RadioLink::read() const {
    RadioState s;
    DWORD on = 0;
    if (SUCCEEDED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kStateKey, L"RadioOn", &on))) s.on = on != 0;
    DWORD f = 0;
    if (SUCCEEDED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kStateKey, L"Frequency", &f))) s.frequency = f;
    wchar_t name[261] = {};
    // A longer name arrives cut, which is all a widget could show anyway.
    RegistryGetString(HKEY_LOCAL_MACHINE, kRdsKey, L"PSName", name, 261);
    s.psName = name;
    return s;
}

bool RadioLink::send(RadioCommand command) const {
    HWND h = window();
    if (!h) return false;
    UINT msg = WM_CLOSE;
    switch (command) {
    case RadioCommand::TurnOn: msg = kTessaroOn; break;
    case RadioCommand::TurnOff: msg = kTessaroOff; break;
    case RadioCommand::SeekUp: msg = kTessaroSeekUp; break;
    case RadioCommand::SeekDown: msg = kTessaroSeekDown; break;
    case RadioCommand::Close: msg = WM_CLOSE; break;
    }
    return PostMessageW(h, msg, 0, 0) != FALSE;
}

bool RadioLink::bringToFront() const {
    HWND h = window();
    // The low bit asks for the windows it owns too: a box the radio waits on comes along.
    return h && SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(h) | 1)) != FALSE;
}

bool RadioLink::watch(std::function<void()> onChange) {
    onChange_ = std::move(onChange);
    DWORD self;
    {
        std::lock_guard g(g_linksMutex);
        self = static_cast<DWORD>(links().size());
        links().push_back(this);
    }
    struct Watched {
        const wchar_t* key;
        const wchar_t* value;
    };
    for (Watched w : {Watched{kStateKey, L"RadioOn"}, Watched{kStateKey, L"Frequency"}, Watched{kRdsKey, L"PSName"}}) {
        NOTIFICATIONCONDITION any{};
        any.ctComparisonType = REG_CT_ANYCHANGE;
        any.dwMask = 0xFFFFFFFF;
        HANDLE h = nullptr;
        if (FAILED(RegistryNotifyCallback(HKEY_LOCAL_MACHINE, w.key, w.value, &RadioLink::changed, self, &any, &h)))
            return false;
        notifications_.push_back(h);
    }
    return true;
}

void RadioLink::changed(HANDLE, DWORD self, const BYTE*, UINT) {
    RadioLink* link = nullptr;
    {
        std::lock_guard g(g_linksMutex);
        if (self < links().size()) link = links()[self];
    }
    if (link && link->onChange_) link->onChange_();
}

}  // namespace tessaro::desktop
