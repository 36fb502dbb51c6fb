// tessaro-mpris: the radio's media bridge, started by the radio's entry point as
//   tessaro-mpris --radio-pid PID --watch-fd FD
// FD is a pipe the radio holds the other end of: when it reads the end of the pipe the
// radio has gone, and the bridge leaves the bus with it. Before the radio's window is up
// the bridge is not on the bus at all, so a client that sees the name can drive the radio.
// It ends quietly, the radio going on, when there is no bus, when the bus goes away and
// when another program already is org.mpris.MediaPlayer2.tessaro.
#include "platform/desktop/MprisPlayer.h"
#include "platform/desktop/RadioLink.h"
#include "platform/desktop/SessionBusAddress.h"
#include "platform/kernel/Kernel.h"

#include <gio/gio.h>
#include <glib-unix.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace tessaro::desktop;

constexpr const char* kBusName = "org.mpris.MediaPlayer2.tessaro";
constexpr guint kWindowPollMs = 25;

struct Bridge {
    GMainLoop* loop = nullptr;
    std::string address;
    pid_t radioPid = 0;
    std::unique_ptr<RadioLink> radio;
    GDBusConnection* bus = nullptr;
    std::unique_ptr<MprisPlayer> player;
    guint nameId = 0;
};
Bridge g_bridge;

void quit() { g_main_loop_quit(g_bridge.loop); }

gboolean refreshSoon(gpointer) {
    if (g_bridge.player) g_bridge.player->refresh();
    return G_SOURCE_REMOVE;
}

void onBusClosed(GDBusConnection*, gboolean, GError*, gpointer) { quit(); }
// Refused (another player has the name) or lost (the bus went away): this bridge is done.
void onNameLost(GDBusConnection*, const gchar*, gpointer) { quit(); }

// The radio's window is up: the bridge joins the bus.
void goOnline() {
    GError* error = nullptr;
    g_bridge.bus = g_dbus_connection_new_for_address_sync(
        g_bridge.address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!g_bridge.bus) {
        g_clear_error(&error);
        quit();
        return;
    }
    g_dbus_connection_set_exit_on_close(g_bridge.bus, FALSE);
    g_signal_connect(g_bridge.bus, "closed", G_CALLBACK(onBusClosed), nullptr);
    // Watching first: a change between the first read and the watch would be missed.
    if (!g_bridge.radio->watch([] { g_idle_add(refreshSoon, nullptr); })) {
        quit();
        return;
    }
    g_bridge.player = std::make_unique<MprisPlayer>(g_bridge.bus, *g_bridge.radio, g_bridge.radioPid);
    if (!g_bridge.player->publish()) {
        quit();
        return;
    }
    g_bridge.nameId = g_bus_own_name_on_connection(g_bridge.bus, kBusName, G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
                                                   nullptr, onNameLost, nullptr, nullptr);
}

gboolean lookForWindow(gpointer) {
    if (!g_bridge.radio->window()) return G_SOURCE_CONTINUE;
    goOnline();
    return G_SOURCE_REMOVE;
}

gboolean onRadioGone(gint, GIOCondition, gpointer) {
    quit();
    return G_SOURCE_REMOVE;
}

gboolean onSignal(gpointer) {
    quit();
    return G_SOURCE_REMOVE;
}

std::optional<long> number(const char* text) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!*text || *end || v <= 0 || v > 0x3fffffff) return std::nullopt;
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<long> pid, fd;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--radio-pid") == 0) pid = number(argv[i + 1]);
        else if (std::strcmp(argv[i], "--watch-fd") == 0) fd = number(argv[i + 1]);
    }
    if (argc != 5 || !pid || !fd) {
        std::fprintf(stderr, "usage: tessaro-mpris --radio-pid PID --watch-fd FD (started by the radio)\n");
        return 2;
    }
    std::optional<std::string> address = sessionBusAddress();
    if (!address) return 0;

    g_bridge.loop = g_main_loop_new(nullptr, FALSE);
    g_bridge.address = *address;
    g_bridge.radioPid = static_cast<pid_t>(*pid);
    g_bridge.radio = std::make_unique<RadioLink>(static_cast<DWORD>(*pid));
    g_unix_fd_add(static_cast<gint>(*fd), static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), onRadioGone,
                  nullptr);
    g_unix_signal_add(SIGTERM, onSignal, nullptr);
    g_unix_signal_add(SIGINT, onSignal, nullptr);
    g_unix_signal_add(SIGHUP, onSignal, nullptr);
    if (g_bridge.radio->window()) goOnline();
    else g_timeout_add(kWindowPollMs, lookForWindow, nullptr);

    g_main_loop_run(g_bridge.loop);

    // Off the bus before anything else goes: the name is released as the connection closes.
    if (g_bridge.nameId) g_bus_unown_name(g_bridge.nameId);
    g_bridge.player.reset();
    if (g_bridge.bus && !g_dbus_connection_is_closed(g_bridge.bus)) {
        g_dbus_connection_flush_sync(g_bridge.bus, nullptr, nullptr);
        g_dbus_connection_close_sync(g_bridge.bus, nullptr, nullptr);
    }
    g_bridge.radio.reset();
    // The platform's threads (the registry's notifications) end with the process.
    ExitProcess(0);
}
