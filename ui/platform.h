#pragma once

// The thin layer between the windows and Qt: fonts, colours, geometry, window kinds, message boxes
// and the few system services the windows use. Only what the windows need.

#include "Colour.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QFileDialog;
class QWidget;

// Pixels from points at 96 pixels per inch, to the nearest pixel: 20 pt is 27 px, 48 pt is 64 px.
int PointsToPixels(int points);

// The program's font at a character height in pixels. "ＭＳ Ｐゴシック" comes first as designed;
// fontconfig maps it to a font without kana, so IPA P Gothic follows.
QFont ProgramFont(int pixels);

// The colour a logical colour paints in. clWindowText is the palette's text colour.
QColor PaintColour(TColor colour);

// Left, top, width and height relative to the parent's client area.
void SetBounds(QWidget* widget, int left, int top, int width, int height);

// A window's outer size, frame and title bar included where a window manager draws them.
void SetOuterSize(QWidget* window, int width, int height);
QSize OuterSize(const QWidget* window);

// A fixed-size dialog frame with a close box only, above every ordinary window, with the client
// area given.
void MakeDialogFrame(QWidget* window, int clientWidth, int clientHeight);

// The first-showing place of a dialog centred on the main window: half the difference of the outer
// sizes, fractions toward zero, no coordinate below 0.
QPoint CentredOn(const QWidget* mainWindow, const QWidget* dialog);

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

// A modal warning box with one OK button.
void ShowWarningBox(QWidget* parent, const QString& text, const QString& caption);

// The standard error report: the error's text followed by ".", caption "数遊帳", error icon, OK.
void ShowErrorReport(QWidget* parent, const QString& text);

// Runs a handler; an exception it raises goes to the standard error report, since exceptions
// must not cross Qt's event loop.
void Guarded(QWidget* parent, const std::function<void()>& handler);

// Runs an open-file dialog modally; the chosen file's full path, or nothing when cancelled.
std::optional<QString> RunOpenDialog(QFileDialog& dialog);

// Has the desktop open a document with its default viewer. No shell is involved and the result
// is not examined.
void OpenDocument(const QString& path);

QString FromStd(const std::string& text);
std::string ToStd(const QString& text);

// Test hooks: message boxes recorded instead of shown, file dialogs and the document opener
// answered by the test.
namespace TestHooks {
struct Message {
    QString kind;  // "warning" or "error"
    QString text;
    QString caption;
};
void RecordMessages(std::vector<Message>* messages);  // nullptr shows real boxes again
void AnswerFileDialogs(std::function<std::optional<QString>(QFileDialog&)> answer);
void CatchOpenedDocuments(std::function<void(const QString&)> opener);
}
