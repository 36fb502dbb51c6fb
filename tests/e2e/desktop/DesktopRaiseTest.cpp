// Raise on a real X server (Xvfb, no window manager): the radio's desktop window comes
// above the check tool's, as the phone's foreground does inside it.
#include "MediaSession.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <filesystem>
#include <memory>

#include <signal.h>

using namespace e2e;

namespace {

// A window that went away between the query of the tree and the look at it (a program
// making its window again) is only skipped: the default handler would end the test.
int skipGoneWindows(Display*, XErrorEvent*) { return 0; }

// The process whose window is highest in the stacking order of the root's mapped children.
pid_t topmostProgram(Display* d) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return -1;
    Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    pid_t top = -1;
    for (unsigned int i = 0; i < n; ++i) {  // bottom to top
        XWindowAttributes a{};
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) == Success &&
            data && count == 1)
            top = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
        if (data) XFree(data);
    }
    if (children) XFree(children);
    return top;
}

TEST(DesktopRaise, RaiseBringsTheRadiosWindowAboveTheOthers) {
    std::filesystem::remove_all(deviceFolder());
    std::filesystem::create_directories(deviceFolder());
    Child server = spawn("/usr/bin/Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    ASSERT_GT(server.pid, 0);
    std::string number = server.readUntil("\n", 10000);
    ASSERT_NE(number.find('\n'), std::string::npos) << "Xvfb did not start";
    const std::string display = ":" + number.substr(0, number.find('\n'));
    std::unique_ptr<Display, int (*)(Display*)> x(XOpenDisplay(display.c_str()), XCloseDisplay);
    ASSERT_TRUE(x);
    XSetErrorHandler(skipGoneWindows);

    const EnvChanges env{{"DISPLAY", display.c_str()}, {"SDL_VIDEODRIVER", "x11"}};
    std::vector<pid_t> programs;
    for (auto [program, cls] : {std::pair{"tessaro", "FM Radio"}, std::pair{"tessarodiag", "TessaroDiag"}}) {
        programs.push_back(startProgram(bin(program), {}, env, deviceFolder() + "/" + program + ".out"));
        ASSERT_GT(programs.back(), 0);
        ASSERT_EQ(phone({"wait-window", cls, "--timeout", "8000"}).code, 0) << program;
        // Its window on the X server too (the phone lists it before the display thread has
        // made it): the next program's window is then made after it, and above it.
        const pid_t started = programs.back();
        ASSERT_TRUE(within(8000, [&] { return topmostProgram(x.get()) == started; })) << program;
    }
    pid_t radio = programs[0], diag = programs[1];
    Bus bus;
    // The bridge joins the bus once the radio's window is up; a busy machine may take a while.
    EXPECT_TRUE(bus.waitOwner("org.mpris.MediaPlayer2.tessaro", true, 30000));
    EXPECT_TRUE(within(8000, [&] { return topmostProgram(x.get()) == diag; })) << topmostProgram(x.get());

    e2e::Run r = bus.send({"--dest=org.mpris.MediaPlayer2.tessaro", "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2.Raise"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(within(8000, [&] { return topmostProgram(x.get()) == radio; })) << topmostProgram(x.get());

    for (pid_t p : programs) ::kill(p, SIGKILL);
    for (pid_t p : programs) waitExit(p, 5000);
    x.reset();
    ::kill(server.pid, SIGTERM);
    server.wait(5000);
}

}  // namespace
