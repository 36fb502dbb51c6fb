#include "ui/support/PaintFrame.h"

#include "platform/window/Window.h"

CPaintFrame::CPaintFrame(HWND hwnd) : m_hwnd(hwnd), m_ps{}, m_hdc(BeginPaint(hwnd, &m_ps)) {}

void CPaintFrame::Create(LONG cx, LONG cy) {
    m_hdcMem = CreateCompatibleDC(m_hdc);
    m_hFrame = CreateCompatibleBitmap(m_hdc, cx, cy);
    m_hOldBitmap = SelectObject(m_hdcMem, m_hFrame);
    SetBkMode(m_hdcMem, TRANSPARENT);
    // Wider and taller than either orientation's frame.
    RECT rcAll = {0, 0, 400, 400};
    FillRect(m_hdcMem, &rcAll, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

void CPaintFrame::UsePen(HPEN hPen) {
    HGDIOBJ hOld = SelectObject(m_hdcMem, hPen);
    if (m_hPen) {
        DeleteObject(m_hPen);  // a pen given before: the frame's first pen stays the one to put back
    } else {
        m_hOldPen = hOld;
    }
    m_hPen = hPen;
}

void CPaintFrame::UseFont(HFONT hFont) {
    HGDIOBJ hOld = SelectObject(m_hdcMem, hFont);
    if (!m_hOldFont) m_hOldFont = hOld;
}

CPaintFrame::~CPaintFrame() {
    if (m_hdcMem) {
        if (m_hPen) SelectObject(m_hdcMem, m_hOldPen);
        if (m_hOldFont) SelectObject(m_hdcMem, m_hOldFont);
        SelectObject(m_hdcMem, m_hOldBitmap);
        DeleteObject(m_hFrame);
        if (m_hPen) DeleteObject(m_hPen);
        DeleteDC(m_hdcMem);
    }
    EndPaint(m_hwnd, &m_ps);
}
