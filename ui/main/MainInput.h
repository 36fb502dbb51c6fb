// Steps the main screen's input handlers share: invalidating, hit tests against the
// layout, tuning to the frequency trackbar, and ending a pen gesture. User-interface
// thread only.
#pragma once

#include "app/state/MainLayout.h"
#include "platform/window/WindowTypes.h"

// InvalidateRect of the main window without erasing: the whole client area, or one
// element's rectangle for the current orientation.
void InvalidateAll(HWND hwnd);
void InvalidateElement(HWND hwnd, MAIN_LAYOUT_ELEMENT eElement);
// (x, y) inside the element's rectangle (left and top edges in, right and bottom out).
bool InElement(MAIN_LAYOUT_ELEMENT eElement, int x, int y);
// The current channel becomes the frequency trackbar's position, and the seek worker is
// asked to tune there.
void SetFrequencyFromTrackbar();
// One band step of a short press (seek button or left/right key): the driver's running
// command is cancelled, the frequency trackbar moves one line up or down, and the radio
// is tuned there.
void StepFrequency(bool bUp);
// A long press (seek button held, left/right key held): the seek worker is asked to seek
// up or down, its done event cleared first.
void StartSeek(bool bUp);
// Shows the volume bar for two seconds (timer 900 restarted), moves the volume one level
// up or down, asks the seek worker to apply it and repaints.
void StepVolume(HWND hwnd, bool bUp);
// The end of every pen gesture: the pressed and long-pressed flags of every button, both
// trackbars' tracking flags, the held zones and the swipe start are cleared, the
// long-press timers stopped, and the whole screen repainted.
void EndPenGesture(HWND hwnd);
