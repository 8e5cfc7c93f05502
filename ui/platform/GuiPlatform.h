#pragma once

// The thin layer between the windows and Qt: pixels, fonts, colours, bounds and window kinds, the
// self-sizing label, the push button whose caption fits, and the handler guard. Boxes and file
// dialogs are in ui/Dialogs.h, opening documents in ui/DesktopOpen.h. Only what the windows need.

#include "engine/base/Notation.h"
#include "engine/quiz/Colour.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QMargins>
#include <QPalette>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>

class QKeyEvent;
class QStyleOptionButton;
class QWidget;

// Pixels from points at 96 pixels per inch, to the nearest pixel: 20 pt is 27 px, 48 pt is 64 px.
int PointsToPixels(int points);

// The program's font at a character height in pixels. "ＭＳ Ｐゴシック" comes first as designed;
// fontconfig maps it to a font without kana, so IPA P Gothic follows.
QFont ProgramFont(int pixels);

// The program's icon, with a picture for every size a desktop asks for (from 16 to 128 pixels), so
// that a screen of twice the pixels gets a sharp one. The pictures are compiled into the program:
// nothing is looked up on disk.
QIcon ProgramIcon();

// The colour a logical colour paints in on a palette's window colour. Black is the palette's text
// colour, as is clWindowText: on a dark palette black would not be seen. Red is pure red wherever
// it keeps 3:1 against the window (enough for the judgement, which is large text in every size),
// and the nearest red that does elsewhere: a lighter one on a dark window.
QColor PaintColour(TColor colour, const QPalette& palette);

// Darkens (or lightens) the application's selection colour where the selected text would not keep
// the contrast of list text on it (4.5:1 under a focus frame), as on Qt's own light palette (3.7:1)
// and on GTK's Adwaita dark (3.2:1). Every other colour stays the desktop's.
void KeepSelectionReadable();

// Left, top, width and height relative to the parent's client area.
void SetBounds(QWidget* widget, int left, int top, int width, int height);

// The frame that the window manager draws around a window, in logical pixels. Under X11 only the
// manager's word counts, asked for before the window is mapped so that it maps at its outer size at
// once. Nothing when nobody tells it: an X11 manager that does not say it, or Wayland, where the
// compositor frames and places windows.
std::optional<QMargins> FrameMargins(QWidget* window);

// Gives a window its outer size, frame and title bar included where the window manager tells its
// frame, and a client area of at least `leastClient` (what its layout needs) whatever the frame. An
// X11 manager that tells the frame only later gets the size made right then. Says on pikuno.layout
// which way was taken.
void SetOuterSize(QWidget* window, QSize outer, QSize leastClient);
QSize OuterSize(const QWidget* window);

// A fixed-size dialog frame with a close box only, above every ordinary window, with the client
// area given.
void MakeDialogFrame(QWidget* window, int clientWidth, int clientHeight);

// A sizeable window of the teacher's, with a close box, the program's font and a first size. Its
// controls are laid out on the widget returned, which fills the window and scrolls where the window
// is smaller than their layout needs: on a small screen, or at a large scale factor, the window is
// made no larger than the screen (KeepOnScreen) and every control stays within reach.
QWidget* MakeTeacherWindow(QWidget* window, const QString& name, int width, int height);

// Where every window goes, the one rule: inside the available area of its screen (the screen less
// the desktop's panels), in logical pixels. A window that would stand partly off that area moves in,
// its right and bottom edges first, so that a window larger than the area stands at the area's
// origin. A teacher's window (MakeTeacherWindow) is first made no larger than the area, its frame
// included, and its contents scroll; every other window keeps its size (the designed windows their
// designed sizes; the main window takes the largest size preset that fits, ui/main.cpp).
QRect AvailableArea(const QWidget* window);
// The top-left corner of a frame of the outer size, wanted at `wanted`, that lies inside the area.
QPoint PlaceInside(QPoint wanted, QSize outer, const QRect& area);
// Puts the window, frame and all, where the rule says: its frame's top-left corner `wanted` kept
// inside the available area, or, without one, where the window stands now.
void KeepOnScreen(QWidget* window, std::optional<QPoint> wanted = std::nullopt);

// The first-showing place of a dialog centred on the main window: half the difference of the outer
// sizes (the dialog's own frame included), fractions toward zero, no coordinate below 0.
QPoint CentredOn(const QWidget* mainWindow, QWidget* dialog);

// Keeps a window above its owner, the window that opened it, as a transient window of it: Wayland
// and window managers without "stay on top" keep a window above only its own parent. Nothing when
// there is no owner.
void KeepAbove(QWidget* window, const QWidget* owner);

// Shows a window that is not modal above its owner (KeepAbove), at `firstPlace` the first time it is
// ever shown and where it was left after that, kept on the screen (KeepOnScreen), and brings it to
// the front. A window already open is only brought forward.
void ShowModeless(QWidget* window, const QWidget* owner, bool& placed, const std::function<QPoint()>& firstPlace);

// The system's button-face colour as a window's background.
void UseButtonFace(QWidget* window);

// A label that fits itself to its text: whenever its text or its font changes it takes the size
// of its text. A size set on it holds until then.
class TLabel : public QLabel {
public:
    explicit TLabel(const QString& name, QWidget* parent);
    void SetText(const QString& text);
    void SetFontPixels(int pixels);
};

// Where a push button's caption may stand: the rectangle the style draws its content in, less the
// button margin that Qt's own size hint keeps around a caption.
QRect CaptionRoom(const QPushButton* button, const QStyleOptionButton& option);

// The largest pixel size, from `designed` down to 1, at which the text (on its lines, '&' marking an
// access key) fits the room in the font; 1 when none does. Down from the designed size, so that the
// first size that fits is the largest: a font's widths do not always grow in step with its size.
int FittingPixels(QFont font, const QString& text, QSize room, int designed);

// A push button whose caption is never cut: drawn in its designed size where the caption fits the
// rectangle the style draws a button's content in, else in the largest size that fits. It fits again
// whenever its caption, its size, its designed size, its font or its style changes. Set the caption
// with SetText and the designed size with SetFontPixels; font() is the size drawn.
class TButton : public QPushButton {
public:
    TButton(const QString& name, const QString& text, const QRect& bounds, int designedPixels, QWidget* parent);
    void SetText(const QString& text);
    void SetFontPixels(int designedPixels);
    int DesignedPixels() const { return m_designedPixels; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FitCaption();

    int m_designedPixels;
    bool m_fitting = false;
};

// The texts of a table of captions in one notation, such as a list's column headers.
template <std::size_t N> QStringList CaptionsIn(const NotationText (&captions)[N], bool kanjiNotation)
{
    QStringList texts;
    for (const NotationText& c : captions)
        texts << c.In(kanjiNotation);
    return texts;
}

// A table of texts in one wording, such as the teacher's list's column headers.
template <std::size_t N> QStringList WordsOf(const char* const (&words)[N])
{
    QStringList texts;
    for (const char* word : words)
        texts << QString::fromUtf8(word);
    return texts;
}

// Runs a handler; an exception it raises goes to the standard error report, since exceptions
// must not cross Qt's event loop.
void Guarded(QWidget* parent, const std::function<void()>& handler);

// Sends an unhandled Return or Enter to the focused push button, as Space does.
bool PressFocusedButton(QWidget* window, QKeyEvent* event);

QString FromStd(const std::string& text);
std::string ToStd(const QString& text);

namespace TestHooks {
// Stands in for the window manager: the frame it tells for a window, or nothing when it tells none.
// Without it, the desktop's own word.
void TellWindowFrames(std::function<std::optional<QMargins>(const QWidget*)> frame);
}
