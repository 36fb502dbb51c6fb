// The radio as the session's media player: the object /org/mpris/MediaPlayer2 with the
// interfaces org.mpris.MediaPlayer2 and org.mpris.MediaPlayer2.Player, answered from
// what RadioLink reads and turned into its commands. It runs on the thread of the GLib
// main context it was published from; refresh() is to be called there too.
#pragma once

#include "platform/desktop/RadioLink.h"

#include <gio/gio.h>

#include <sys/types.h>

namespace tessaro::desktop {

class MprisPlayer {
public:
    MprisPlayer(GDBusConnection* bus, RadioLink& radio, pid_t radioPid);
    ~MprisPlayer();
    MprisPlayer(const MprisPlayer&) = delete;
    MprisPlayer& operator=(const MprisPlayer&) = delete;

    // Registers the object on the connection; false when the bus refuses it.
    bool publish();
    // Reads the radio again and signals PropertiesChanged with whatever differs from what
    // was last shown (nothing when nothing did).
    void refresh();

private:
    GDBusConnection* bus_;
    RadioLink& radio_;
    pid_t radioPid_;
    RadioState shown_;
    guint rootId_ = 0;
    guint playerId_ = 0;

    GVariant* property(const gchar* interface, const gchar* name) const;
    void call(const gchar* interface, const gchar* method, GDBusMethodInvocation* invocation);

    static void onCall(GDBusConnection*, const gchar*, const gchar*, const gchar* interface, const gchar* method,
                       GVariant*, GDBusMethodInvocation* invocation, gpointer self);
    static GVariant* onGet(GDBusConnection*, const gchar*, const gchar*, const gchar* interface, const gchar* name,
                           GError**, gpointer self);
};

}  // namespace tessaro::desktop
