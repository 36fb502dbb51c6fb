// Dragging the frequency thumb, as on a tuning scale: a pen-down on the track or the
// thumb arms it (the frequency trackbar's m_bTracking), the thumb then follows the pen and
// the radio tunes as it goes (one tune request per move that changes the frequency), a
// move into the 40 pixels left or right of the track goes to the band's lowest or highest
// frequency, and a move anywhere else ends the drag. A release on the track tunes there,
// as a tap does. User-interface thread only.
#pragma once

#include "platform/window/WindowTypes.h"

// Pen-down that pressed no button: arms the drag when (x, y) is on the track or the
// thumb. True when armed.
bool BeginFrequencyDrag(int x, int y);
// A move while armed.
void MoveFrequencyDrag(HWND hwnd, int x, int y);
// A release inside the frequency trackbar of a gesture that armed the drag: tunes to x
// (unless the last move already asked for that frequency).
void ReleaseFrequencyDrag(int x);
