// With a window manager the program's window is a child of the manager's frame, so the
// search goes two levels under the root; without one (Xvfb) XRaiseWindow alone does it.
// The activation message says it comes from a pager (source 2): managers that refuse to
// let applications steal the focus still honour the desktop's own tools.
#include "platform/desktop/DesktopRaise.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <vector>

namespace tessaro::desktop {
namespace {

int ignoreErrors(Display*, XErrorEvent*) { return 0; }  // a window may vanish under the search

bool ownedBy(Display* d, Window w, Atom pidAtom, pid_t pid) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool mine = XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
                    Success &&
                type == XA_CARDINAL && format == 32 && count == 1 &&
                static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
    if (data) XFree(data);
    return mine;
}

void collect(Display* d, Window w, int depth, Atom pidAtom, pid_t pid, std::vector<Window>& found) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return;
    for (unsigned int i = 0; i < n; ++i) {
        if (ownedBy(d, children[i], pidAtom, pid)) found.push_back(children[i]);
        else if (depth > 0) collect(d, children[i], depth - 1, pidAtom, pid, found);
    }
    if (children) XFree(children);
}

}  // namespace

bool raiseDesktopWindows(pid_t pid) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return false;
    Display* d = XOpenDisplay(name);
    if (!d) return false;
    XErrorHandler previous = XSetErrorHandler(ignoreErrors);
    Window root = DefaultRootWindow(d);
    Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    Atom active = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    std::vector<Window> found;
    collect(d, root, 1, pidAtom, pid, found);
    for (Window w : found) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = active;
        e.xclient.format = 32;
        e.xclient.data.l[0] = 2;
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XMapRaised(d, w);
    }
    XSync(d, False);
    XSetErrorHandler(previous);
    XCloseDisplay(d);
    return !found.empty();
}

}  // namespace tessaro::desktop
