/*
 * Wraps the Qt calls the windows share: sizes and frames, fonts, palette colours, message boxes,
 * file dialogs and opening documents. Boxes, file dialogs and opened documents each look first at
 * a file-wide hook and reach Qt only when it is empty; a hook holds until TestHooks replaces it.
 * An exception caught by Guarded goes through ShowErrorReport to ShowBox, so it can be recorded
 * too.
 */
#include "platform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPalette>
#include <QUrl>
#include <QWidget>

#include <cmath>
#include <exception>

namespace {

// Not owned: the vector must outlive its use here, until RecordMessages sets another or nullptr.
std::vector<TestHooks::Message>* g_messages = nullptr;
std::function<std::optional<QString>(QFileDialog&)> g_fileDialogAnswer;
std::function<void(const QString&)> g_documentOpener;

void ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& text, const QString& caption)
{
    if (g_messages != nullptr) {
        g_messages->push_back({ icon == QMessageBox::Warning ? "warning" : "error", text, caption });
        return;
    }
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

} // namespace

int PointsToPixels(int points)
{
    // The fractions keep the division exact until the rounding: 11 pt gives 14.67 and so 15, where
    // whole numbers would cut it to 14.
    return static_cast<int>(std::lround(points * 96.0 / 72.0));
}

QFont ProgramFont(int pixels)
{
    QFont font;
    font.setFamilies({ QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP") });
    font.setPixelSize(pixels);
    return font;
}

QColor PaintColour(TColor colour)
{
    switch (colour) {
    case clBlack:
        return Qt::black;
    case clRed:
        return Qt::red;
    case clWindowText:
        break;
    }
    return QApplication::palette().color(QPalette::WindowText);
}

void SetBounds(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(left, top, width, height);
}

static QSize FrameExtra(const QWidget* window)
{
    return window->frameGeometry().size() - window->geometry().size();
}

void SetOuterSize(QWidget* window, int width, int height)
{
    const QSize extra = FrameExtra(window);
    // resize takes the client size, so the frame comes off first: 400 by 300 with a frame adding 8
    // by 30 leaves 392 by 270.
    window->resize(width - extra.width(), height - extra.height());
}

QSize OuterSize(const QWidget* window)
{
    return window->frameGeometry().size();
}

void MakeDialogFrame(QWidget* window, int clientWidth, int clientHeight)
{
    // Changing the flags hides a window that is showing, so this belongs before show.
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    window->setFixedSize(clientWidth, clientHeight);
    UseButtonFace(window);
}

QPoint CentredOn(const QWidget* mainWindow, const QWidget* dialog)
{
    const QRect main = mainWindow->frameGeometry();
    // Before its first showing a dialog has no frame yet: take the main window's frame for it.
    const QSize dialogOuter = dialog->size() + FrameExtra(mainWindow);
    // A dialog wider than the main window gives a negative half: left 50, widths 800 and 1000 make
    // -50, which the return raises to 0.
    const int left = main.left() + (main.width() - dialogOuter.width()) / 2;
    const int top = main.top() + (main.height() - dialogOuter.height()) / 2;
    return { std::max(left, 0), std::max(top, 0) };
}

void ShowModeless(QWidget* window, bool& placed, const std::function<QPoint()>& firstPlace)
{
    if (!window->isVisible()) {
        // The caller keeps the flag for its window; firstPlace is asked only now, so it can use
        // the main window's present position.
        if (!placed) {
            window->move(firstPlace());
            placed = true;
        }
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
    // A child widget does not paint its Window colour without this.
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
    // An unchanged size returns early, so a size set on the label by hand survives the call.
    if (font().pixelSize() == pixels)
        return;
    QFont f = font();
    f.setPixelSize(pixels);
    setFont(f);
    adjustSize();
}

void ShowWarningBox(QWidget* parent, const QString& text, const QString& caption)
{
    ShowBox(parent, QMessageBox::Warning, text, caption);
}

void ShowErrorReport(QWidget* parent, const QString& text)
{
    ShowBox(parent, QMessageBox::Critical, text + ".", QStringLiteral("数遊帳"));
}

void Guarded(QWidget* parent, const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        // what() is read as UTF-8, so handlers must throw Japanese messages in that encoding.
        ShowErrorReport(parent, QString::fromUtf8(e.what()));
    }
}

std::optional<QString> RunOpenDialog(QFileDialog& dialog)
{
    if (g_fileDialogAnswer)
        return g_fileDialogAnswer(dialog);
    // AnyFile also accepts a name that does not exist, so the caller must expect opening it to
    // fail.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void OpenDocument(const QString& path)
{
    if (g_documentOpener) {
        g_documentOpener(path);
        return;
    }
    // fromLocalFile keeps characters such as # as part of the path.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString FromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

std::string ToStd(const QString& text)
{
    return text.toStdString();
}

namespace TestHooks {
void RecordMessages(std::vector<Message>* messages)
{
    g_messages = messages;
}
// An empty function brings the real dialog back.
void AnswerFileDialogs(std::function<std::optional<QString>(QFileDialog&)> answer)
{
    g_fileDialogAnswer = std::move(answer);
}
void CatchOpenedDocuments(std::function<void(const QString&)> opener)
{
    g_documentOpener = std::move(opener);
}
}
