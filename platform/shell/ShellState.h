// Inside the shell: the screen's geometry, the menu-bar records, what is on screen, the
// pen and key input path shared by the SDL window and the console, and the compositor.
#pragma once

#include "platform/shell/Shell.h"
#include "platform/shell/ShellInput.h"
#include "platform/window/Menu.h"
#include "platform/window/Surface.h"
#include "platform/window/WindowSystem.h"

#include <optional>
#include <string>
#include <vector>

namespace tessaro::shell {

constexpr int kBarHeight = 26;

// Starts the shell once: hooks into the window system, reads the orientation, starts the
// display thread (unless TESSARO_DISPLAY=none).
void start();

// ---- Orientation (device state: HKLM "System\GDI\Rotation" "Angle") ----
int angle();                // 0, 90, 180, 270
int screenWidth();          // 240 or 400
int screenHeight();         // 400 or 240
RECT clientArea();          // between the bars, screen coordinates
// Turns the screen: resizes every full-screen window and sends WM_SETTINGCHANGE to every
// top-level window. False for an angle that is not 0/90/180/270.
bool rotateTo(int degrees, bool store);
void reloadAngle();

// ---- Menu bars ----
struct MenuBarData {
    HMENU menu = nullptr;
    std::vector<BYTE> states;  // TBSTATE_ of each top-level item
    std::uint64_t shownAt = 0;
};
std::shared_ptr<MenuBarData> menuBarData(HWND bar);
LRESULT CALLBACK menuBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void registerMenuBarClass();

// ---- What is on screen ----
struct SoftKey {
    std::wstring text;
    UINT id = 0;
    HMENU popup = nullptr;
    bool enabled = false;
    bool present = false;
};
struct ScreenView {
    HWND top = nullptr;         // the topmost window shown (may be a message box)
    HWND base = nullptr;        // the window drawn in the client area
    HWND bar = nullptr;         // the menu bar shown for top
    std::wstring title;
    bool doneButton = false;
    SoftKey keys[2];
    std::shared_ptr<tessaro::window::MessageBoxData> box;
};
ScreenView currentView();

// ---- Pop-up menu open over the soft-key bar ----
struct PopupView {
    bool open = false;
    HWND owner = nullptr;
    HMENU menu = nullptr;
    int side = 1;  // soft key it opened from
    int hot = -1;  // highlighted item
    std::vector<tessaro::window::MenuItemView> items;
    RECT rect{};   // screen coordinates
};
PopupView popupView();
RECT popupItemRect(const PopupView& p, int index);
// Message box geometry: the box and its buttons, screen coordinates.
struct BoxLayout {
    RECT box{};
    RECT text{};
    RECT icon{};
    std::vector<std::pair<RECT, int>> buttons;  // rectangle, answer id
};
BoxLayout boxLayout(const tessaro::window::MessageBoxData& box);
std::vector<std::pair<std::wstring, int>> boxButtons(UINT type);
RECT softKeyRect(int side);
RECT doneButtonRect();

// ---- Input: screen coordinates; the same path for the SDL window and the console ----
enum class InputResult { Ok, OutsideScreen, NoWindow, Refused };
InputResult penDown(int x, int y);
InputResult penMove(int x, int y);
InputResult penUp(int x, int y);
InputResult keyDown(int vk, bool repeat = false);
InputResult keyUp(int vk);
// Presses and releases a soft key (0 left, 1 right) as the keypad would.
InputResult softKey(int side);
// Chooses the visible soft key or the open pop-up's item with this text (the "&" marks
// ignored), tapping as a person would.
InputResult chooseMenuText(const std::wstring& text, std::string& why);
// The keypad's auto-repeat of a held key (KeyRepeat.cpp).
void startRepeat(int vk);
void stopRepeat(int vk);
// Answers the message box on screen with IDOK/IDYES/IDNO by tapping its button.
InputResult answerBox(int id, std::string& why);

// ---- Composing ----
// The whole screen as shown, bars included.
tessaro::window::Surface compose();
// Its steps, shared with the composer that keeps the screen between frames
// (ScreenComposer.h). What the shell draws itself, read once per frame (an open pop-up
// whose window is no longer on top is closed here):
struct ScreenParts {
    ScreenView view;
    PressState pressed;
    PopupView popup;
    std::wstring clock;
};
ScreenParts screenParts();
// Under lock(): the windows drawn in the client area, bottom first: base and those under it.
std::vector<tessaro::window::WindowPtr> clientStackLocked(HWND base);
// Under lock(): where a top-level window's picture lies on the screen.
RECT pictureRect(const tessaro::window::Window& w);
// Under lock(): the stack's pictures into s, within r and the client area.
void drawClientLocked(tessaro::window::Surface& s, const std::vector<tessaro::window::WindowPtr>& stack, const RECT& r);
// The message box, the two bars and the pop-up, over what s holds.
void drawShellParts(tessaro::window::Surface& s, const ScreenParts& parts);
// Something changed: the display thread composes and presents again.
void markDirty();
std::uint64_t dirtyCount();
// Waits (up to timeoutMs of real time) until no window of this program has paint pending.
void settle(int timeoutMs);
// The text of the top bar's clock ("09:41" from TESSARO_CLOCK, else the time of day).
std::wstring clockText();

// ---- Display thread ----
void startDisplay();

// The peer requests of the console (kInput, kScreenshot, ...).
bool servePeerRequest(std::uint16_t kind, const std::string& payload, std::string& reply);

}  // namespace tessaro::shell
