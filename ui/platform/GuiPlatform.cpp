#include "ui/platform/GuiPlatform.h"

#include "ui/platform/Contrast.h"
#include "ui/platform/Dialogs.h"
#include "ui/platform/Logging.h"
#include "ui/platform/X11FrameExtents.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLayout>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <exception>

int PointsToPixels(int points) { return static_cast<int>(std::lround(points * 96.0 / 72.0)); }

QFont ProgramFont(int pixels)
{
    QFont font;
    font.setFamilies(
        { QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP") });
    font.setPixelSize(pixels);
    return font;
}

QIcon ProgramIcon()
{
    // Made once: QIcon decodes each picture as it is added, and start-up asks for the icon twice.
    // Let go with the application, before the windowing system its pixmaps belong to.
    static QIcon icon;
    if (icon.isNull()) {
        // One picture a size, rendered from the SVG when the program is built, in folders named "NxN".
        const QDir pictures(QStringLiteral(":/icons"));
        for (const QString& folder : pictures.entryList(QDir::Dirs)) {
            const int size = folder.section(u'x', 0, 0).toInt();
            icon.addFile(pictures.filePath(folder + QStringLiteral("/pikuno.png")), QSize(size, size));
        }
        qAddPostRoutine([] { icon = QIcon(); });
    }
    return icon;
}

QColor PaintColour(TColor colour, const QPalette& palette)
{
    switch (colour) {
    case clRed:
        return KeepContrast(Qt::red, palette.color(QPalette::Window), kLargeTextContrast);
    case clBlack:
    case clWindowText:
        break;
    }
    return palette.color(QPalette::WindowText);
}

void KeepSelectionReadable()
{
    QPalette palette = QApplication::palette();
    bool changed = false;
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
        const QColor highlight = palette.color(group, QPalette::Highlight);
        const QColor readable
            = KeepContrast(highlight, palette.color(group, QPalette::HighlightedText), kListTextContrast);
        if (readable != highlight) {
            palette.setColor(group, QPalette::Highlight, readable);
            changed = true;
        }
    }
    if (changed) // a palette set at all would no longer follow the desktop's
        QApplication::setPalette(palette);
}

void SetBounds(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(left, top, width, height);
}

namespace {

std::function<std::optional<QMargins>(const QWidget*)> g_toldFrame;

bool OnX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

// A window's frame and how it is known, for the log.
struct Frame {
    std::optional<QMargins> margins;
    const char* how;
};

Frame FrameOf(QWidget* window)
{
    if (g_toldFrame) {
        const std::optional<QMargins> told = g_toldFrame(window);
        return { told, told ? "told by the test" : "not told by the test" };
    }
    window->winId(); // the native window must exist to be asked about
    if (OnX11()) {
        // Only the manager's word: the window it frames a window in may hold a shadow as well.
        if (window->isVisible()) {
            const std::optional<QMargins> told = ToldFrameExtents(window);
            return { told, told ? "told by the window manager" : "not told by the window manager" };
        }
        const std::optional<QMargins> asked = AskFrameExtents(window);
        return { asked, asked ? "told by the window manager before mapping" : "not told by the window manager yet" };
    }
    if (OnWayland())
        return { std::nullopt, "the compositor's, wherever it places the window" };
    // Other platforms (offscreen among them) know their frame as soon as the window exists.
    return { window->windowHandle()->frameMargins(), "the platform's" };
}

// Gives a window its outer size once an X11 window manager that did not tell its frame beforehand
// tells it, then goes.
class OuterSizeOnceTold : public QObject {
public:
    OuterSizeOnceTold(QWidget* window, QSize outer, QSize leastClient)
        : QObject(window)
        , m_watch(window, [this, window, outer, leastClient] {
            // Not from inside the native event: the resize goes back to the X server.
            QTimer::singleShot(0, window, [window, outer, leastClient] { SetOuterSize(window, outer, leastClient); });
            deleteLater();
        })
    {
    }
    static void Forget(QWidget* window)
    {
        // No Q_OBJECT here, so findChildren would take every child for one of these.
        const QObjectList children = window->children();
        for (QObject* child : children) {
            if (auto* pending = dynamic_cast<OuterSizeOnceTold*>(child))
                delete pending;
        }
    }

private:
    FrameExtentsWatch m_watch;
};

// The outer size less the frame where the frame is told, the outer size itself where it is not
// (the client keeps the size it was given); never less than what the layout needs.
QSize ClientSizeFor(QSize outer, const std::optional<QMargins>& frame, QSize leastClient)
{
    return (frame ? outer.shrunkBy(*frame) : outer).expandedTo(leastClient);
}

} // namespace

std::optional<QMargins> FrameMargins(QWidget* window) { return FrameOf(window).margins; }

void SetOuterSize(QWidget* window, QSize outer, QSize leastClient)
{
    OuterSizeOnceTold::Forget(window);
    const Frame frame = FrameOf(window);
    const QSize client = ClientSizeFor(outer, frame.margins, leastClient);
    window->resize(client);
    if (!frame.margins && OnX11())
        new OuterSizeOnceTold(window, outer, leastClient);

    const auto size = [](QSize s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); };
    QString how = QStringLiteral("; frame ") + QString::fromLatin1(frame.how);
    if (frame.margins) {
        const QMargins& m = *frame.margins;
        how += QStringLiteral(": %1,%2,%3,%4").arg(m.left()).arg(m.top()).arg(m.right()).arg(m.bottom());
    } else {
        how += QStringLiteral(": none subtracted");
    }
    if (client != ClientSizeFor(outer, frame.margins, {}))
        how += QStringLiteral("; raised to the %1 the layout needs").arg(size(leastClient));
    qCInfo(lcLayout).noquote().nospace() << window->objectName() << ": client " << size(client)
                                         << " for the outer size " << size(outer) << how;
}

QSize OuterSize(const QWidget* window) { return window->frameGeometry().size(); }

void MakeDialogFrame(QWidget* window, int clientWidth, int clientHeight)
{
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    window->setFixedSize(clientWidth, clientHeight);
    UseButtonFace(window);
}

namespace {

// Set on a window whose contents scroll: it may be made smaller than its layout needs.
constexpr const char* kScrolls = "pikunoScrolls";

// A scroll area whose contents take all the room it has, and scroll only where that is less than the
// least their layout needs. QScrollArea's own resizable contents take the height they would like
// wherever a wrapped label is among them, and scroll long before the window is too small.
class FittingArea : public QScrollArea {
public:
    explicit FittingArea(QWidget* parent)
        : QScrollArea(parent)
    {
        setWidgetResizable(false);
    }

    void Fit()
    {
        QWidget* contents = widget();
        QLayout* layout = contents != nullptr ? contents->layout() : nullptr;
        if (layout == nullptr)
            return;
        const QSize least = layout->totalMinimumSize();
        const auto leastHeight = [layout, least](int width) {
            return layout->hasHeightForWidth() ? layout->totalMinimumHeightForWidth(width) : least.height();
        };
        const QSize room = maximumViewportSize();
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        // A bar one way takes room the other way.
        bool across = least.width() > room.width();
        const bool down = leastHeight(std::max(room.width(), least.width())) > room.height() - (across ? bar : 0);
        across = across || (down && least.width() > room.width() - bar);
        const int width = std::max(room.width() - (down ? bar : 0), least.width());
        const QSize size(width, std::max(room.height() - (across ? bar : 0), leastHeight(width)));
        if (contents->size() != size)
            contents->resize(size);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        Fit();
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // What the contents need changes with what they show (a class, a larger grid).
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            QTimer::singleShot(0, this, [this] { Fit(); });
        return QScrollArea::eventFilter(watched, event);
    }
};

} // namespace

QWidget* MakeTeacherWindow(QWidget* window, const QString& name, int width, int height)
{
    window->setObjectName(name);
    window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    window->setFont(ProgramFont(12));
    window->resize(width, height);
    auto* area = new FittingArea(window);
    area->setObjectName(name + QStringLiteral("Scroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus); // the keyboard goes to the controls, the area follows it
    auto* contents = new QWidget;
    contents->setObjectName(name + QStringLiteral("Contents"));
    area->setWidget(contents);
    auto* fill = new QVBoxLayout(window);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(area);
    window->setProperty(kScrolls, true);
    return contents;
}

QRect AvailableArea(const QWidget* window)
{
    const QScreen* screen = window->screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

QPoint PlaceInside(QPoint wanted, QSize outer, const QRect& area)
{
    // The left and top edges last, so that they win where the window is larger than the area.
    const int left = std::max(area.left(), std::min(wanted.x(), area.left() + area.width() - outer.width()));
    const int top = std::max(area.top(), std::min(wanted.y(), area.top() + area.height() - outer.height()));
    return { left, top };
}

namespace {

// Room for a frame nobody has told yet (Wayland, or a window manager that tells it only once the
// window is on the screen): a title bar and borders as common desktops draw them, so that a window
// made to fit the screen does not lose its bottom row under the frame.
constexpr QMargins kUntoldFrame { 8, 40, 8, 8 };

} // namespace

void KeepOnScreen(QWidget* window, std::optional<QPoint> wanted)
{
    const QRect area = AvailableArea(window);
    if (area.isEmpty())
        return;
    const std::optional<QMargins> told = FrameMargins(window);
    if (window->property(kScrolls).toBool()) {
        const QSize room = area.size().shrunkBy(told.value_or(kUntoldFrame));
        const QSize client = window->size().boundedTo(room).expandedTo(window->minimumSize());
        if (client != window->size())
            window->resize(client);
    }
    // Made now, so that a move places it one way: a window whose frame Qt does not know yet stands by
    // its client area.
    window->winId();
    const bool frameUnknown = window->frameGeometry() == window->geometry();
    const QMargins frame = told.value_or(QMargins());
    const QPoint offset = frameUnknown ? QPoint(frame.left(), frame.top()) : QPoint();
    const QPoint from = wanted.value_or(window->pos() - offset);
    const QPoint to = PlaceInside(from, window->size().grownBy(frame), area);
    if (!wanted && to == from)
        return; // where it stands: nothing to move
    window->move(to + offset);
}

QPoint CentredOn(const QWidget* mainWindow, QWidget* dialog)
{
    const QRect main = mainWindow->frameGeometry();
    const QMargins frame = FrameMargins(dialog).value_or(QMargins());
    const QSize dialogOuter = dialog->size().grownBy(frame);
    const int left = main.left() + (main.width() - dialogOuter.width()) / 2;
    const int top = main.top() + (main.height() - dialogOuter.height()) / 2;
    return { std::max(left, 0), std::max(top, 0) };
}

void KeepAbove(QWidget* window, const QWidget* owner)
{
    QWindow* parent = owner != nullptr ? owner->window()->windowHandle() : nullptr;
    if (parent == nullptr)
        return;
    window->winId(); // the native window must exist to take a parent
    window->windowHandle()->setTransientParent(parent);
}

void ShowModeless(QWidget* window, const QWidget* owner, bool& placed, const std::function<QPoint()>& firstPlace)
{
    KeepAbove(window, owner);
    if (!window->isVisible()) {
        // On the owner's screen, where the window goes the first time; where it was left after that.
        if (owner != nullptr && owner->screen() != nullptr && window->screen() != owner->screen())
            window->setScreen(owner->screen());
        KeepOnScreen(window, placed ? std::nullopt : std::optional(firstPlace()));
        placed = true;
        window->show();
    }
    window->raise();
    window->activateWindow();
}

void UseButtonFace(QWidget* window)
{
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
}

TLabel::TLabel(const QString& name, QWidget* parent)
    : QLabel(parent)
{
    setObjectName(name);
}

void TLabel::SetText(const QString& text)
{
    setText(text);
    adjustSize();
}

void TLabel::SetFontPixels(int pixels)
{
    if (font().pixelSize() == pixels)
        return;
    QFont f = font();
    f.setPixelSize(pixels);
    setFont(f);
    adjustSize();
}

TButton::TButton(const QString& name, const QString& text, const QRect& bounds, int designedPixels, QWidget* parent)
    : QPushButton(text, parent)
    , m_designedPixels(designedPixels)
{
    setObjectName(name);
    // A widget not shown yet hears of its size only when it shows: fit the caption to it now.
    SetBounds(this, bounds.left(), bounds.top(), bounds.width(), bounds.height());
    FitCaption();
}

void TButton::SetText(const QString& text)
{
    setText(text);
    FitCaption();
}

void TButton::SetFontPixels(int designedPixels)
{
    m_designedPixels = designedPixels;
    FitCaption();
}

void TButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    FitCaption();
}

void TButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    // A font handed down from the window keeps the designed size; a style lays out other margins.
    if ((event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) && !m_fitting)
        FitCaption();
}

QRect CaptionRoom(const QPushButton* button, const QStyleOptionButton& option)
{
    // Qt's own size hint keeps the style's button margin around a caption: one that reaches the
    // frame reads as cut off.
    const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
    const int before = margin / 2;
    const int after = margin - before;
    return button->style()
        ->subElementRect(QStyle::SE_PushButtonContents, &option, button)
        .adjusted(before, before, -after, -after);
}

int FittingPixels(QFont font, const QString& text, QSize room, int designed)
{
    int pixels = std::max(1, designed);
    for (; pixels > 1; --pixels) {
        font.setPixelSize(pixels);
        const QSize needed = QFontMetrics(font).size(Qt::TextShowMnemonic, text);
        if (needed.width() <= room.width() && needed.height() <= room.height())
            break;
    }
    return pixels;
}

void TButton::FitCaption()
{
    QStyleOptionButton option;
    initStyleOption(&option);
    QFont fitted = font();
    fitted.setPixelSize(FittingPixels(fitted, text(), CaptionRoom(this, option).size(), m_designedPixels));
    if (fitted.pixelSize() == font().pixelSize() && testAttribute(Qt::WA_SetFont))
        return;
    m_fitting = true;
    setFont(fitted);
    m_fitting = false;
}

void Guarded(QWidget* parent, const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        ShowErrorReport(parent, QString::fromUtf8(e.what()));
    }
}

bool PressFocusedButton(QWidget* window, QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    auto* button = qobject_cast<QPushButton*>(window->focusWidget());
    if (button == nullptr || !button->isEnabled() || !button->isVisible())
        return false;
    button->animateClick();
    return true;
}

QString FromStd(const std::string& text) { return QString::fromStdString(text); }

std::string ToStd(const QString& text) { return text.toStdString(); }

namespace TestHooks {
void TellWindowFrames(std::function<std::optional<QMargins>(const QWidget*)> frame) { g_toldFrame = std::move(frame); }
}
