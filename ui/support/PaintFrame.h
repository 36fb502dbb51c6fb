// The off-screen frame a dialog paints into: the paint is begun, a memory DC with a
// compatible bitmap of the frame's size is made, set to transparent text and filled
// black; the caller draws into Dc() and copies the frame to Target() itself. When the
// frame goes out of scope the pen and the first font it was given are put back, then
// the bitmap, and the frame, the pen and the DC are freed before the paint ends.
// User-interface thread.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/WindowTypes.h"

class CPaintFrame {
public:
    // Begins the paint of hwnd; nothing else yet (some paints read their state between).
    explicit CPaintFrame(HWND hwnd);
    ~CPaintFrame();
    CPaintFrame(const CPaintFrame&) = delete;
    CPaintFrame& operator=(const CPaintFrame&) = delete;

    // Makes the memory DC and its cx x cy bitmap, transparent text, filled black.
    void Create(LONG cx, LONG cy);
    // Selects the pen into the frame; it is put back and deleted with the frame.
    void UsePen(HPEN hPen);
    // Selects the font into the frame; the font that was there before the first call is
    // put back with the frame.
    void UseFont(HFONT hFont);

    HDC Target() const { return m_hdc; }
    HDC Dc() const { return m_hdcMem; }

private:
    HWND m_hwnd;
    PAINTSTRUCT m_ps;
    HDC m_hdc;
    HDC m_hdcMem = nullptr;
    HBITMAP m_hFrame = nullptr;
    HGDIOBJ m_hOldBitmap = nullptr;
    HPEN m_hPen = nullptr;
    HGDIOBJ m_hOldPen = nullptr;
    HGDIOBJ m_hOldFont = nullptr;
};
