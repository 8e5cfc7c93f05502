#pragma once

// The thin layer between the windows and Qt: fonts, colours, geometry, window kinds, message boxes
// and the few system services the windows use. Only what the windows need.

#include "engine/Colour.h"
#include "engine/Notation.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QMargins>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QApplication;
class QKeyEvent;
class QWidget;

// Pixels from points at 96 pixels per inch, to the nearest pixel: 20 pt is 27 px, 48 pt is 64 px.
int PointsToPixels(int points);

// The program's font at a character height in pixels. "ＭＳ Ｐゴシック" comes first as designed;
// fontconfig maps it to a font without kana, so IPA P Gothic follows.
QFont ProgramFont(int pixels);

// The program's icon, a 32 x 32 picture compiled into the program (nothing to load or parse).
QIcon ProgramIcon();

// The colour a logical colour paints in. clWindowText is the palette's text colour.
QColor PaintColour(TColor colour);

// Left, top, width and height relative to the parent's client area.
void SetBounds(QWidget* widget, int left, int top, int width, int height);

// The frame that the window manager draws around a window, asked for before the window is mapped so
// that it maps at its outer size at once. Nothing when no window manager answers; then the frame is
// known only once the window is framed.
std::optional<QMargins> FrameMargins(QWidget* window);

// A window's outer size, frame and title bar included where a window manager draws them. Asked
// before the window is mapped, the frame's size lets it map at its outer size at once; a window
// manager that does not tell it beforehand gets the size made right once it has framed the window.
void SetOuterSize(QWidget* window, int width, int height);
QSize OuterSize(const QWidget* window);

// A fixed-size dialog frame with a close box only, above every ordinary window, with the client
// area given.
void MakeDialogFrame(QWidget* window, int clientWidth, int clientHeight);

// A sizeable window of the teacher's, with a close box, the program's font and a first size.
void MakeTeacherWindow(QWidget* window, const QString& name, int width, int height);

// The first-showing place of a dialog centred on the main window: half the difference of the outer
// sizes (the dialog's own frame included), fractions toward zero, no coordinate below 0.
QPoint CentredOn(const QWidget* mainWindow, QWidget* dialog);

// Shows a window that is not modal, at `firstPlace` the first time it is ever shown and where it
// was left after that, and brings it to the front. A window already open is only brought forward.
void ShowModeless(QWidget* window, bool& placed, const std::function<QPoint()>& firstPlace);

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

// The texts of a table of captions in one notation, such as a list's column headers.
template <std::size_t N> QStringList CaptionsIn(const NotationText (&captions)[N], bool kanjiNotation)
{
    QStringList texts;
    for (const NotationText& c : captions)
        texts << c.In(kanjiNotation);
    return texts;
}

// Makes a box or dialog modal for the whole program and keeps it above every window, the
// stay-on-top results window and options dialog included: hidden behind them, it would leave the
// program looking frozen. Every box, file dialog and progress dialog goes through here.
void MakeModalAboveAll(QWidget* dialog);

// A modal warning box with one OK button.
void ShowWarningBox(QWidget* parent, const QString& text, const QString& caption);

// The standard error report: the error's text followed by ".", caption "数遊帳", error icon, OK.
void ShowErrorReport(QWidget* parent, const QString& text);

// Runs a handler; an exception it raises goes to the standard error report, since exceptions
// must not cross Qt's event loop.
void Guarded(QWidget* parent, const std::function<void()>& handler);

// What an open-file dialog starts from. The dialog itself is built each time it runs and let go
// when it closes: one kept from start-up costs start-up time, and its completion popup outlives it.
struct OpenDialogSetup {
    QString directory; // empty: where the file dialog chooses
    QStringList nameFilters; // empty: every file
};

// Runs an open-file dialog modally, above every window of the program; the chosen file's full path,
// or nothing when cancelled. The keyboard is back in the parent's window afterwards.
std::optional<QString> RunOpenDialog(QWidget* parent, const OpenDialogSetup& setup);

// What a save-file dialog starts from: the folder, the name it proposes and the filters.
struct SaveDialogSetup {
    QString directory;
    QString fileName;
    QStringList nameFilters;
};

// Runs a save-file dialog modally, above every window of the program; the chosen file's full path,
// or nothing when cancelled. It never asks about a file that exists: the caller does, with
// AskYesNo, so that the one question is the same in every place that saves.
std::optional<QString> RunSaveDialog(QWidget* parent, const SaveDialogSetup& setup);

// A modal question with はい and いいえ, above every window of the program; true for はい.
bool AskYesNo(QWidget* parent, const QString& text, const QString& caption);

// True when the desktop has an application that opens files of this one's type, or of one of these
// MIME types (freedesktop associations: mimeapps.list and the types that desktop entries claim).
bool DesktopCanOpen(const QString& path);
bool DesktopHasApplicationFor(const QStringList& mimeTypes);

// Has the desktop open a document with its default viewer. No shell is involved. False when no
// application on the desktop opens documents of that type.
bool OpenDocument(const QString& path);

// Loads Qt's own Japanese texts (file dialog, standard buttons), where Qt's translations are
// installed, and gives the application the program's font family.
void UseJapaneseTexts(QApplication& app);

// Sends an unhandled Return or Enter to the focused push button, as Space does.
bool PressFocusedButton(QWidget* window, QKeyEvent* event);

QString FromStd(const std::string& text);
std::string ToStd(const QString& text);

// Test hooks: message boxes recorded instead of shown, file dialogs and the document opener
// answered by the test.
namespace TestHooks {
struct Message {
    QString kind; // "warning", "error" or "question"
    QString text;
    QString caption;
};
void RecordMessages(std::vector<Message>* messages); // nullptr shows real boxes again
void AnswerFileDialogs(std::function<std::optional<QString>(const OpenDialogSetup&)> answer);
void AnswerSaveDialogs(std::function<std::optional<QString>(const SaveDialogSetup&)> answer);
// Questions are recorded with the messages and answered by this (はい when none is set).
void AnswerQuestions(std::function<bool(const QString&)> answer);
// The opener answers whether an application opened the document.
void CatchOpenedDocuments(std::function<bool(const QString&)> opener);
}
