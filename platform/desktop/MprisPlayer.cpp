/*
 * Publishes the radio on D-Bus as an MPRIS media player, turning method calls into radio commands
 * and radio changes into PropertiesChanged signals. Two interfaces are registered at one object
 * path, and GDBus hands their calls and property reads to static callbacks that forward to the
 * object. The last state read is kept in shown_: refresh() compares a new reading with it, and
 * property reads answer from it. The bridge runs refresh() from its main loop, where the D-Bus
 * callbacks arrive too, so shown_ has no lock.
 */
#include "platform/desktop/MprisPlayer.h"

#include "platform/desktop/DesktopRaise.h"
#include "platform/desktop/StationMetadata.h"

#include <cstring>

namespace tessaro::desktop {
namespace {

constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
constexpr const char* kRoot = "org.mpris.MediaPlayer2";
constexpr const char* kPlayer = "org.mpris.MediaPlayer2.Player";
// The error a client gets when a command could not be delivered to the radio.
constexpr const char* kNoRadio = "org.mpris.MediaPlayer2.tessaro.Error.NoRadio";

// A radio has no position to seek to, no rate to change and plays no URIs: those members
// are there because every player has them, and do what a player that cannot do them does.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="DesktopEntry" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek"><arg name="Offset" type="x" direction="in"/></method>
    <method name="SetPosition">
      <arg name="TrackId" type="o" direction="in"/>
      <arg name="Position" type="x" direction="in"/>
    </method>
    <method name="OpenUri"><arg name="Uri" type="s" direction="in"/></method>
    <signal name="Seeked"><arg name="Position" type="x"/></signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Rate" type="d" access="read"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Position" type="x" access="read"/>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
</node>)";

// Parsed on first use and kept for the life of the process. Null if the XML does not parse, which
// makes publish() fail.
GDBusNodeInfo* nodeInfo() {
    static GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    return info;
}

// Builds the a{sv} map of the Metadata property. The result is a floating reference, taken over by
// the builder it is added to or by GDBus when it is returned from a property read.
GVariant* metadataOf(const RadioState& s) {
    StationMetadata m = describeStation(s.frequency, s.psName);
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&b, "{sv}", "mpris:trackid", g_variant_new_object_path(m.trackId.c_str()));
    g_variant_builder_add(&b, "{sv}", "xesam:title", g_variant_new_string(m.title.c_str()));
    // The artist entry is left out when there is none, rather than sent empty. MPRIS defines
    // xesam:artist as a list of strings, hence the array of one.
    if (!m.artist.empty()) {
        const gchar* artists[] = {m.artist.c_str(), nullptr};
        g_variant_builder_add(&b, "{sv}", "xesam:artist", g_variant_new_strv(artists, 1));
    }
    g_variant_builder_add(&b, "{sv}", "xesam:album", g_variant_new_string(m.album.c_str()));
    return g_variant_builder_end(&b);
}

}  // namespace

// The first state is read here, before publish(), so that property reads have an answer from the
// first moment. The bridge starts its watch before making this object, so a change after this read
// still leads to a refresh(). Both bus and radio are borrowed and must outlive the object.
MprisPlayer::MprisPlayer(GDBusConnection* bus, RadioLink& radio, pid_t radioPid)
    : bus_(bus), radio_(radio), radioPid_(radioPid), shown_(radio.read()) {}

// The registrations hold a raw pointer to this object, so they must go before it does. An id of 0
// means that interface was never registered, as after a publish() that failed halfway.
MprisPlayer::~MprisPlayer() {
    if (rootId_) g_dbus_connection_unregister_object(bus_, rootId_);
    if (playerId_) g_dbus_connection_unregister_object(bus_, playerId_);
}

bool MprisPlayer::publish() {
    GDBusNodeInfo* info = nodeInfo();
    if (!info) return false;
    // No setter is given, as every property in the introspection data is read-only.
    static const GDBusInterfaceVTable vtable = {&MprisPlayer::onCall, &MprisPlayer::onGet, nullptr, {}};
    rootId_ = g_dbus_connection_register_object(bus_, kObjectPath, g_dbus_node_info_lookup_interface(info, kRoot),
                                                &vtable, this, nullptr, nullptr);
    playerId_ = g_dbus_connection_register_object(bus_, kObjectPath, g_dbus_node_info_lookup_interface(info, kPlayer),
                                                  &vtable, this, nullptr, nullptr);
    // GDBus returns 0 for a failed registration. If only one of the two succeeded, the destructor
    // takes it back.
    return rootId_ && playerId_;
}

// Sends one signal with only the properties that differ from shown_. A radio switched on with
// frequency and name unchanged sends PlaybackStatus, CanGoNext and CanGoPrevious, but no Metadata;
// a reading equal to the last sends nothing.
void MprisPlayer::refresh() {
    RadioState now = radio_.read();
    GVariantBuilder changed;
    g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
    bool any = false;
    if (now.on != shown_.on) {
        g_variant_builder_add(&changed, "{sv}", "PlaybackStatus", g_variant_new_string(playbackStatus(now.on)));
        // Next and Previous are seeks, offered only while the radio is on, so these two change
        // together with the status.
        g_variant_builder_add(&changed, "{sv}", "CanGoNext", g_variant_new_boolean(now.on));
        g_variant_builder_add(&changed, "{sv}", "CanGoPrevious", g_variant_new_boolean(now.on));
        any = true;
    }
    // Metadata is one property, so a change of either value sends the whole map again.
    if (now.frequency != shown_.frequency || now.psName != shown_.psName) {
        g_variant_builder_add(&changed, "{sv}", "Metadata", metadataOf(now));
        any = true;
    }
    // Stored before the signal goes out, so a client that reads a property in answer to it gets
    // the new value.
    shown_ = now;
    if (!any) {
        // An unused builder must be cleared by hand to free what it holds; on the other path
        // g_variant_new() consumes it.
        g_variant_builder_clear(&changed);
        return;
    }
    // A null destination broadcasts to whoever listens. The null for the last array makes it
    // empty: no property is announced as changed without its value.
    g_dbus_connection_emit_signal(bus_, nullptr, kObjectPath, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                                  g_variant_new("(sa{sv}as)", kPlayer, &changed, nullptr), nullptr);
}

// Returns a new value, or null for a name it does not know, which onGet() turns into an error. An
// interface other than the root one is taken to be the player, since only these two are
// registered.
GVariant* MprisPlayer::property(const gchar* interface, const gchar* name) const {
    auto is = [name](const char* n) { return std::strcmp(name, n) == 0; };
    if (std::strcmp(interface, kRoot) == 0) {
        if (is("CanQuit") || is("CanRaise")) return g_variant_new_boolean(TRUE);
        if (is("HasTrackList")) return g_variant_new_boolean(FALSE);
        if (is("Identity")) return g_variant_new_string("FM Radio");
        if (is("DesktopEntry")) return g_variant_new_string("tessaro");
        if (is("SupportedUriSchemes") || is("SupportedMimeTypes")) return g_variant_new_strv(nullptr, 0);
        return nullptr;
    }
    // The last state read, not a fresh one: what a Get answers is what the signals said.
    if (is("PlaybackStatus")) return g_variant_new_string(playbackStatus(shown_.on));
    if (is("Metadata")) return metadataOf(shown_);
    if (is("Rate") || is("MinimumRate") || is("MaximumRate")) return g_variant_new_double(1.0);
    if (is("Position")) return g_variant_new_int64(0);
    if (is("CanGoNext") || is("CanGoPrevious")) return g_variant_new_boolean(shown_.on);
    if (is("CanPlay") || is("CanPause") || is("CanControl")) return g_variant_new_boolean(TRUE);
    if (is("CanSeek")) return g_variant_new_boolean(FALSE);
    return nullptr;
}

// Each path must answer the invocation exactly once: OpenUri answers and returns early, a command
// that failed gets the NoRadio error, and the rest fall through to the empty reply.
void MprisPlayer::call(const gchar* interface, const gchar* method, GDBusMethodInvocation* invocation) {
    auto is = [method](const char* n) { return std::strcmp(method, n) == 0; };
    bool done = true;
    if (std::strcmp(interface, kRoot) == 0) {
        if (is("Raise")) {
            // The radio comes forward on the phone's own screen first, then its desktop window is
            // raised. The second result is ignored, so Raise still succeeds without an X display.
            done = radio_.bringToFront();
            if (done) raiseDesktopWindows(radioPid_);
        } else if (is("Quit")) {
            done = radio_.send(RadioCommand::Close);
        }
    } else if (is("PlayPause")) {
        // Read afresh rather than taken from shown_, which lags until the next refresh(): a stale
        // state would send the command the radio has already carried out.
        done = radio_.send(radio_.read().on ? RadioCommand::TurnOff : RadioCommand::TurnOn);
    } else if (is("Play")) {
        done = radio_.send(RadioCommand::TurnOn);
    } else if (is("Pause") || is("Stop")) {
        done = radio_.send(RadioCommand::TurnOff);
    } else if (is("Next")) {
        done = radio_.send(RadioCommand::SeekUp);
    } else if (is("Previous")) {
        done = radio_.send(RadioCommand::SeekDown);
    } else if (is("OpenUri")) {
        // Not the NoRadio error: this call is refused whether the radio is there or not.
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.NotSupported",
                                                   "the radio plays no URIs");
        return;
    }
    // Seek and SetPosition: nothing to do, as CanSeek says.
    if (!done) {
        g_dbus_method_invocation_return_dbus_error(invocation, kNoRadio, "the radio's window is not there");
        return;
    }
    // A null value is the empty reply, which fits because none of the declared methods returns
    // anything.
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

void MprisPlayer::onCall(GDBusConnection*, const gchar*, const gchar*, const gchar* interface, const gchar* method,
                         GVariant*, GDBusMethodInvocation* invocation, gpointer self) {
    static_cast<MprisPlayer*>(self)->call(interface, method, invocation);
}

// GDBus expects the error to be set whenever a getter returns null.
GVariant* MprisPlayer::onGet(GDBusConnection*, const gchar*, const gchar*, const gchar* interface, const gchar* name,
                             GError** error, gpointer self) {
    GVariant* v = static_cast<const MprisPlayer*>(self)->property(interface, name);
    if (!v) g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
    return v;
}

}  // namespace tessaro::desktop
