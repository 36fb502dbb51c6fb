/*
 * Rearranges a live dialog after another template without creating its windows again.
 * RelayoutDialog loads the template, looks up each control it lists and queues the moves in one
 * batch, while RefreshContent renews the text, image or selection of each control.
 * EndDeferWindowPos then carries out the queued moves together.
 */
#include "tools/diag/RelayoutDialog.h"

#include "platform/gdi/Gdi.h"
#include "platform/resources/Templates.h"

#include <cwctype>
#include <string>
#include <vector>

namespace {

// List and combo boxes keep their selection through a relayout.
constexpr UINT kListGetCurSel = 0x0188;
constexpr UINT kListSetCurSel = 0x0186;
constexpr UINT kComboGetCurSel = 0x0147;
constexpr UINT kComboSetCurSel = 0x014E;

// Window class names are matched without regard to case, so the template's spelling is folded
// before it is compared.
std::wstring Upper(std::wstring s) {
    for (auto& c : s) c = static_cast<wchar_t>(std::towupper(c));
    return s;
}

void RefreshContent(HINSTANCE hInstance, HWND hCtl, const tessaro::resources::DialogControl& control) {
    const std::wstring cls = Upper(control.className);
    // The type of a static is a number in the low style bits, not a set of flags, so it is masked
    // out and compared whole.
    const DWORD dwType = control.style & SS_TYPEMASK;
    if (cls == L"STATIC" && control.textResource && (dwType == SS_ICON || dwType == SS_BITMAP)) {
        LPCWSTR pszName = MAKEINTRESOURCEW(*control.textResource);
        if (dwType == SS_ICON) {
            HICON hIcon = LoadIconW(hInstance, pszName);
            auto hOld = reinterpret_cast<HICON>(SendMessageW(hCtl, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(hIcon)));
            // STM_SETIMAGE returns the image it replaced. LoadIconW can give the same handle for
            // the same resource again, and destroying that one would take away the icon just set.
            if (hOld && hOld != hIcon) DestroyIcon(hOld);
        } else {
            HBITMAP hBitmap = LoadBitmapW(hInstance, pszName);
            auto hOld = reinterpret_cast<HBITMAP>(SendMessageW(hCtl, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
            if (hOld && hOld != hBitmap) DeleteObject(hOld);
        }
    } else if ((cls == L"STATIC" || cls == L"BUTTON") && !control.textResource) {
        // Text that was set while the dialog ran gives way to the template's text here.
        SetWindowTextW(hCtl, control.text.c_str());
    } else if (cls == L"LISTBOX") {
        // Selecting the current item again also scrolls it into view in its resized list; with no
        // selection, -1 goes back in and the list stays unselected.
        SendMessageW(hCtl, kListSetCurSel, static_cast<WPARAM>(SendMessageW(hCtl, kListGetCurSel, 0, 0)), 0);
    } else if (cls == L"COMBOBOX") {
        SendMessageW(hCtl, kComboSetCurSel, static_cast<WPARAM>(SendMessageW(hCtl, kComboGetCurSel, 0, 0)), 0);
    }
}

}  // namespace

BOOL RelayoutDialog(HINSTANCE hInstance, HWND hDlg, UINT idTemplate) {
    const auto dialog = tessaro::resources::loadDialog(hInstance, idTemplate);
    if (!dialog) return FALSE;
    int nWithoutId = 0;
    for (const auto& control : dialog->controls)
        if (control.id == -1) ++nWithoutId;
    // GetDlgItem returns the first control that has an identifier. One control with -1 can still
    // be found, but with two, both lookups would give the same window and the second would never
    // be moved.
    if (nWithoutId >= 2) return FALSE;

    // Every control is found before anything moves, so a failed layout changes nothing.
    std::vector<HWND> controls;
    for (const auto& control : dialog->controls) {
        HWND hCtl = GetDlgItem(hDlg, control.id);
        if (!hCtl) return FALSE;
        controls.push_back(hCtl);
    }
    HDWP hdwp = BeginDeferWindowPos(static_cast<int>(controls.size()));
    if (!hdwp) return FALSE;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const auto& control = dialog->controls[i];
        // MapDialogRect converts corners, so right and bottom are added up first and the size is
        // taken from the mapped rectangle.
        RECT rc{control.x, control.y, control.x + control.cx, control.y + control.cy};
        MapDialogRect(hDlg, &rc);
        // The batch may be reallocated as it grows, so the returned handle replaces the old one.
        // After a null there is no batch left to end.
        hdwp = DeferWindowPos(hdwp, controls[i], nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                              SWP_NOZORDER | SWP_NOACTIVATE);
        if (!hdwp) return FALSE;
        RefreshContent(hInstance, controls[i], control);
    }
    return EndDeferWindowPos(hdwp);
}
