// The boxes every layer shows: a warning, and a Yes/No question, each with a text string
// of the program and caption string 1 ("FM Radio"), brought to the front.
// User-interface thread (a box is modal to its owner's thread).
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/window/WindowTypes.h"

// Answers what MessageBoxW answered.
int ShowWarningBox(HWND hwndOwner, UINT nText);
int ShowQuestionBox(HWND hwndOwner, UINT nText);
