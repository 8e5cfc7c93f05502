/*
 * Finds the frame a window manager draws by talking to the X server over Qt's own connection.
 * FrameExtentsRequest does the protocol work in device pixels; the two functions that return
 * margins give nothing without that connection and otherwise convert the result to logical pixels.
 * One reads the property as it stands, the other can also send the request and poll for the
 * answer, blocking its caller for a bounded time. The watch filters native events instead and
 * calls back when the property is set.
 */
#include "ui/platform/X11FrameExtents.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// The manager answers a request by setting _NET_FRAME_EXTENTS on the window.
class FrameExtentsRequest {
public:
    explicit FrameExtentsRequest(xcb_connection_t* connection)
        : m_connection(connection)
        , m_root(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root)
        , m_request(Atom("_NET_REQUEST_FRAME_EXTENTS"))
        , m_extents(Atom("_NET_FRAME_EXTENTS"))
    {
    }

    // Whether the running window manager says it answers the request.
    bool Supported()
    {
        const xcb_atom_t supported = Atom("_NET_SUPPORTED");
        // The offset and length count 32-bit units, so each turn reads up to 1024 atoms. A list of
        // 1500 takes two: the first leaves 1904 bytes after it, the second starts at atom 1024 and
        // leaves none.
        for (std::uint32_t offset = 0;; offset += 1024) {
            auto* reply = xcb_get_property_reply(m_connection,
                xcb_get_property(m_connection, 0, m_root, supported, XCB_ATOM_ATOM, offset, 1024), nullptr);
            if (reply == nullptr)
                return false;
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / 4;
            const bool found = std::find(atoms, atoms + count, m_request) != atoms + count;
            const bool more = reply->bytes_after > 0;
            std::free(reply);
            if (found || !more || m_request == XCB_ATOM_NONE)
                return found;
        }
    }

    std::optional<QMargins> Ask(xcb_window_t window)
    {
        // A frame already told is returned at once, with no request sent.
        if (auto known = Read(window))
            return known;
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = m_request;
        // The message names the window but goes to the root with the substructure masks, which is
        // how a client message reaches the window manager.
        xcb_send_event(m_connection, 0, m_root,
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char*>(&message));
        xcb_flush(m_connection);
        // The manager answers within a few milliseconds; a generous bound keeps a stalled manager
        // from holding up the program.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        // Reads the property afresh about every half millisecond instead of waiting for an event,
        // so no Qt event is handled meanwhile.
        while (std::chrono::steady_clock::now() < deadline) {
            if (auto extents = Read(window))
                return extents;
            ::usleep(500);
        }
        return std::nullopt;
    }

    // The frame the manager says for the window, in device pixels, or nothing.
    std::optional<QMargins> Read(xcb_window_t window)
    {
        auto* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, m_extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
        std::optional<QMargins> extents;
        // Only four 32-bit values, 16 bytes, count as an answer; a property that is not set or has
        // another form gives nothing.
        if (reply != nullptr && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
            const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
            // The property's order is left, right, top, bottom, while QMargins takes left, top,
            // right, bottom: 1, 2, 30, 4 becomes left 1, top 30, right 2, bottom 4.
            extents = QMargins(
                static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]), static_cast<int>(v[3]));
        }
        std::free(reply);
        return extents;
    }

    xcb_atom_t ExtentsAtom() const { return m_extents; }

private:
    xcb_atom_t Atom(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(m_connection,
            xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        // The server makes an atom that does not exist yet, so XCB_ATOM_NONE here means that the
        // call itself failed.
        const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t { XCB_ATOM_NONE };
        std::free(reply);
        return atom;
    }

    // Must stay ahead of the atoms: members are initialized in the order declared, and Atom()
    // needs the connection.
    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    xcb_atom_t m_request;
    xcb_atom_t m_extents;
};

xcb_connection_t* Connection()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// Qt lays windows out in logical pixels, the manager counts device pixels: rounded as Qt rounds its
// own frame margins, so that a frame told before mapping and one told after agree.
std::optional<QMargins> Logical(const std::optional<QMargins>& device, QWidget* window)
{
    if (!device)
        return std::nullopt;
    // The callers' winId() has created the native window by now, so there is a handle to ask. At a
    // ratio of 1.5, 40 device pixels become 27 logical ones.
    const qreal ratio = window->windowHandle()->devicePixelRatio();
    const auto logical = [ratio](int pixels) { return qRound(pixels / ratio); };
    return QMargins(
        logical(device->left()), logical(device->top()), logical(device->right()), logical(device->bottom()));
}

} // namespace

std::optional<QMargins> ToldFrameExtents(QWidget* window)
{
    xcb_connection_t* connection = Connection();
    if (connection == nullptr)
        return std::nullopt;
    return Logical(FrameExtentsRequest(connection).Read(static_cast<xcb_window_t>(window->winId())), window);
}

std::optional<QMargins> AskFrameExtents(QWidget* window)
{
    xcb_connection_t* connection = Connection();
    if (connection == nullptr)
        return std::nullopt;
    // Asked once, at the first call that has a connection, and kept for the rest of the program.
    static const bool supported = FrameExtentsRequest(connection).Supported();
    if (!supported)
        return std::nullopt;
    return Logical(FrameExtentsRequest(connection).Ask(static_cast<xcb_window_t>(window->winId())), window);
}

FrameExtentsWatch::FrameExtentsWatch(QWidget* window, std::function<void()> told)
    : m_window(static_cast<xcb_window_t>(window->winId()))
    , m_extents(XCB_ATOM_NONE)
    , m_told(std::move(told))
{
    // Without X11 the atom stays XCB_ATOM_NONE, and the filter installed below lets every event
    // pass.
    if (xcb_connection_t* connection = Connection())
        m_extents = FrameExtentsRequest(connection).ExtentsAtom();
    QCoreApplication::instance()->installNativeEventFilter(this);
}

FrameExtentsWatch::~FrameExtentsWatch() { QCoreApplication::instance()->removeNativeEventFilter(this); }

bool FrameExtentsWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || m_extents == XCB_ATOM_NONE)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks an event sent by another client; masked off, 0x9c and 0x1c both count
    // as a property change.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
    // A deleted property also sends this event, but with another state, and does not call back.
    if (change->window == m_window && change->atom == m_extents && change->state == XCB_PROPERTY_NEW_VALUE)
        m_told();
    return false; // Qt reads the property too
}
