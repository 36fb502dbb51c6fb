// The program's side of the media bridge: a program that is the session's media player
// starts tessaro-mpris beside it at start-up. The bridge is a process of its own, so a
// crash of the bridge or of the bus never reaches the program; it leaves the bus when the
// program ends, however it ends, because it watches a pipe that only the program holds
// open (the kernel closes it with the program's last breath, kill -9 included).
#pragma once

namespace tessaro::desktop {

// Starts the bridge for this process, or does nothing (no session bus, no bridge program
// installed beside this one, no process to be had). Never fails the program and prints
// nothing.
void startMediaBridge();

}  // namespace tessaro::desktop
