#pragma once

// The one place that speaks X11 to the window manager.

#include <QMargins>

#include <optional>

class QWidget;

// The frame that an X11 window manager draws around a window, asked for before the window is
// mapped (_NET_REQUEST_FRAME_EXTENTS), so that it can map at its outer size at once. Nothing when
// the program is not on X11, when the manager does not answer such requests, or when it does not
// answer in time.
std::optional<QMargins> AskFrameExtents(QWidget* window);
