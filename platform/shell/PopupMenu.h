// The open pop-up menu (at most one), opened from a soft key.
#pragma once

#include "platform/shell/ShellState.h"

namespace tessaro::shell {

bool openPopup(HWND owner, HMENU menu, int side);
void closePopup();
// Places the open pop-up again after the screen turned, so it stays on the screen.
void placePopupOnScreen();
void setPopupHot(int index);
int popupItemAt(int x, int y);
bool popupItemChoosable(const PopupView& p, int index);
// Closes the pop-up and posts WM_COMMAND with the item's command to its owner (a greyed
// item or separator only closes it).
void choosePopupItem(int index);
std::wstring menuText(const std::wstring& s);

}  // namespace tessaro::shell
