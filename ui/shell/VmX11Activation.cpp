/*
 * Reads the X server's clock and asks the window manager to activate a window, each over a
 * connection of its own that is closed on return. x11ServerTime makes a throwaway window, touches
 * a property on it and takes the time from the event that follows; requestX11Activation sends such
 * a time in a message to the root window. A time of 0 means unknown and ends the request before a
 * connection is opened.
 */
#include "shell/VmX11Activation.h"

#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr auto kServerTimeWait = std::chrono::seconds(1);

bool onX11() {
    return QGuiApplication::platformName() == QStringLiteral("xcb");
}

struct ConnectionCloser {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionCloser>;

// A connection of its own: the toolkit's connection has its own reader of events.
Connection openConnection() {
    Connection connection(xcb_connect(nullptr, nullptr));
    // xcb_connect reports failure through an object in an error state, so the pointer alone proves
    // nothing. Returning nullptr still disconnects that object, which frees it.
    if (connection && xcb_connection_has_error(connection.get())) return nullptr;
    return connection;
}

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name) {
    // The 0 lets the server create a missing atom, so XCB_ATOM_NONE comes back only when there is
    // no reply.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_window_t rootWindow(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

}  // namespace

quint32 x11ServerTime() {
    if (!onX11()) return 0;
    Connection connection = openConnection();
    if (!connection) return 0;
    xcb_connection_t* c = connection.get();
    // The server stamps the notice of a property change with its time.
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // The window is never mapped. Its event mask is set at creation, so the property change below
    // cannot slip by unnoticed.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, rootWindow(c), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    const uint8_t nothing = 0;
    // Appending zero elements leaves the property's data as it is but still raises the notice.
    xcb_change_property(c, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                        &nothing);
    xcb_flush(c);
    quint32 time = 0;
    const auto deadline = std::chrono::steady_clock::now() + kServerTimeWait;
    // Polling with short sleeps instead of a blocking wait lets a silent server cost about a
    // second, not a hang.
    while (time == 0 && std::chrono::steady_clock::now() < deadline) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_poll_for_event(c),
                                                                         &std::free);
        if (!event) {
            if (xcb_connection_has_error(c)) break;
            QThread::msleep(2);
            continue;
        }
        // The top bit only marks events sent by another client; 156 & ~0x80 gives 28,
        // XCB_PROPERTY_NOTIFY.
        if ((event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY)
            time = reinterpret_cast<xcb_property_notify_event_t*>(event.get())->time;
    }
    xcb_destroy_window(c, window);
    xcb_flush(c);
    return time;
}

void requestX11Activation(QWidget* window, quint32 time) {
    if (!window || time == 0 || !onX11()) return;
    Connection connection = openConnection();
    if (!connection) return;
    xcb_connection_t* c = connection.get();
    // The window manager's activation message (EWMH): source 1, an application, with the time.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    // winId() creates the native window if the widget has none yet.
    message.window = static_cast<xcb_window_t>(window->winId());
    message.type = atomNamed(c, "_NET_ACTIVE_WINDOW");
    if (message.type == XCB_ATOM_NONE) return;
    message.data.data32[0] = 1;
    message.data.data32[1] = time;
    message.data.data32[2] = XCB_WINDOW_NONE;
    xcb_send_event(c, 0, rootWindow(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    // A round trip, so that the server has taken the message before the connection closes.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}
