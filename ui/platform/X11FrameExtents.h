#pragma once

// The one place that speaks X11 to the window manager.

#include <QAbstractNativeEventFilter>
#include <QMargins>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

// The frame that an X11 window manager draws around a window, in the window's logical pixels (the
// manager counts device pixels), as the manager says it in _NET_FRAME_EXTENTS. Nothing when the
// program is not on X11 or the manager has not said it. The window a manager frames a window in may
// hold more than the frame (Weston's holds the shadow): only what the manager says is the frame.
std::optional<QMargins> ToldFrameExtents(QWidget* window);

// The same, asked for before the window is mapped (_NET_REQUEST_FRAME_EXTENTS), so that it can map at
// its outer size at once. Nothing as well when the manager does not answer such requests, or does not
// answer in time.
std::optional<QMargins> AskFrameExtents(QWidget* window);

// Calls `told` whenever the window manager says the frame of the window anew, for as long as it lives.
class FrameExtentsWatch : public QAbstractNativeEventFilter {
public:
    FrameExtentsWatch(QWidget* window, std::function<void()> told);
    ~FrameExtentsWatch() override;
    FrameExtentsWatch(const FrameExtentsWatch&) = delete;
    FrameExtentsWatch& operator=(const FrameExtentsWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::uint32_t m_window;
    std::uint32_t m_extents;
    std::function<void()> m_told;
};
