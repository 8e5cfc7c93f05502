/*
 * Shows the program's boxes and file dialogs, or lets a test answer in their place. Each entry
 * function looks at its hook first; without one it builds the dialog on the stack, makes it modal,
 * runs it and gives the keyboard back to the parent's window. The hooks are globals of two kinds:
 * the message list switches boxes and questions to recording, and the answers to questions count
 * only while it is set, whereas the file dialog answers work by themselves. Saving chains these
 * pieces: ChooseSaveFile runs the save dialog and then the question about replacing, and ShowSaved
 * may go on to OpenDocument and a warning.
 */
#include "ui/platform/Dialogs.h"

#include "ui/platform/DesktopOpen.h"
#include "ui/platform/GuiPlatform.h"
#include "ui/platform/SafeFileDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QTranslator>
#include <QTreeView>

#include <filesystem>

namespace {

// Not null means recording: boxes and questions are added here and return at once, without an
// event loop.
std::vector<TestHooks::Message>* g_messages = nullptr;
// An empty function means that the real dialog runs; a set one has its result returned as it is,
// nullopt standing for a cancelled dialog.
std::function<std::optional<QString>(const OpenDialogSetup&)> g_fileDialogAnswer;
std::function<std::optional<QString>(const SaveDialogSetup&)> g_saveDialogAnswer;
std::function<std::optional<QString>(const FolderDialogSetup&)> g_folderDialogAnswer;
std::function<bool(const QString&)> g_questionAnswer;
std::function<UnsavedAnswer(const QString&)> g_saveQuestionAnswer;
std::function<SavedAnswer(const QString&)> g_savedAnswer;
std::function<bool(QPrintDialog&, QPrinter&)> g_printDialogAnswer;

// After a modal box or dialog, the keyboard goes back to the window that opened it.
void ReturnKeyboard(QWidget* parent)
{
    // A parent that is null or whose window is hidden is left alone: there is no window on screen
    // to give the keyboard to.
    if (parent != nullptr && parent->window()->isVisible())
        parent->window()->activateWindow();
}

void RunMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text, const QString& caption)
{
    if (g_messages != nullptr) {
        // Any icon but Warning is recorded as "error"; the callers here pass Warning or Critical.
        g_messages->push_back({ icon == QMessageBox::Warning ? "warning" : "error", text, caption });
        return;
    }
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    MakeModalAboveAll(&box);
    box.exec();
    ReturnKeyboard(parent);
}

// Tells a file's icon and type from its name alone. Qt's own provider reads the first bytes of a
// file whose name does not settle its type, on the GUI thread, for every file the dialog lists: one
// whose read never returns (/proc/kmsg, a stalled network share) would freeze every window for good.
class IconsByName : public QFileIconProvider {
public:
    QIcon icon(const QFileInfo& info) const override
    {
        // Folders, devices and pipes Qt tells apart by their kind, without reading them.
        if (!info.isFile())
            return QFileIconProvider::icon(info);
        const QMimeType type = TypeByName(info);
        // Falls back in steps: the type's own icon, the generic one of its family, then Qt's plain
        // file icon, asked for by kind and not by path, so that no step opens the file.
        const QIcon themed = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
        return themed.isNull() ? QFileIconProvider::icon(File) : themed;
    }

    QString type(const QFileInfo& info) const override
    {
        if (!info.isFile())
            return QFileIconProvider::type(info);
        const QMimeType type = TypeByName(info);
        // The comment is the type's readable description; a type without one shows its MIME name.
        return type.comment().isEmpty() ? type.name() : type.comment();
    }

private:
    QMimeType TypeByName(const QFileInfo& info) const
    {
        // MatchExtension is what keeps the file unread: the default mode may look at the contents.
        // A name that settles nothing gives the default type, application/octet-stream.
        return m_types.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    }

    QMimeDatabase m_types;
};

// Qt's own file dialog cuts its columns and its side bar to a fixed width: give each its text.
void FitFileDialogColumns(QFileDialog& dialog)
{
    // These are the object names Qt gives the parts of its dialog. A part that is not found is
    // skipped, and the dialog keeps Qt's own layout there.
    if (auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = tree->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        // Must come after the call for all columns, which would otherwise overwrite it: the name
        // column takes the space the others leave.
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    auto* sidebar = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    if (sidebar != nullptr && splitter != nullptr && splitter->count() == 2) {
        // The widest entry, the frame on both sides and 8 pixels to spare. With a hint of 120 and
        // a frame of 1 that is 130, which leaves 590 of a dialog 720 wide for the files.
        const int side = sidebar->sizeHintForColumn(0) + 2 * sidebar->frameWidth() + 8;
        splitter->setSizes({ side, dialog.width() - side });
    }
}

// What a file dialog is for: a file to open or to save, or a folder.
struct FileDialogKind {
    QFileDialog::AcceptMode mode;
    QFileDialog::FileMode files;
};
// AnyFile does not ask that the file exists, so a caller that opens the result must be ready for a
// name that was typed and is not there.
constexpr FileDialogKind kOpenFile { QFileDialog::AcceptOpen, QFileDialog::AnyFile };
constexpr FileDialogKind kSaveFile { QFileDialog::AcceptSave, QFileDialog::AnyFile };
constexpr FileDialogKind kFolder { QFileDialog::AcceptOpen, QFileDialog::Directory };

// Runs Qt's file dialog for opening or saving, with the program's look and modality. Always Qt's
// own dialog, never the desktop's: only there do the icon provider, the Japanese texts, the
// modality above every window and the guard against deleting and renaming hold.
std::optional<QString> RunFileDialog(QWidget* parent, FileDialogKind kind, const QString& directory,
    const QStringList& nameFilters, const QString& fileName, const QString& caption = {})
{
    GuardEveryFileDialog();
    IconsByName icons; // outlives the dialog, which does not own it
    icons.setOptions(QFileIconProvider::DontUseCustomDirectoryIcons); // read from a file inside each folder
    SafeFileDialog dialog(parent);
    dialog.setIconProvider(&icons);
    MakeModalAboveAll(&dialog);
    dialog.setFileMode(kind.files);
    dialog.setOption(QFileDialog::ShowDirsOnly, kind.files == QFileDialog::Directory);
    dialog.setAcceptMode(kind.mode);
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    // Without this Qt would ask about replacing a file by itself, and ChooseSaveFile would then
    // ask a second time.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!directory.isEmpty())
        dialog.setDirectory(directory);
    if (!nameFilters.isEmpty())
        dialog.setNameFilters(nameFilters);
    // Set after the directory, because a bare name is taken to lie in the dialog's current folder.
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    // The size comes before the fitting, which shares out the dialog's width between side bar and
    // file list.
    dialog.resize(720, 440);
    FitFileDialogColumns(dialog);
    // Accepted with nothing selected counts as cancelled, so that constFirst below never meets an
    // empty list.
    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    ReturnKeyboard(parent);
    if (!accepted)
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

// Call it before the dialog is shown: Qt applies a new modality only at the next show, and
// changing a window flag hides a widget that is visible.
void MakeModalAboveAll(QWidget* dialog)
{
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
}

void ShowWarningBox(QWidget* parent, const QString& text, const QString& caption)
{
    RunMessageBox(parent, QMessageBox::Warning, text, caption);
}

void ShowErrorReport(QWidget* parent, const QString& text)
{
    // The full stop is added here, so `text` should come without one.
    RunMessageBox(parent, QMessageBox::Critical, text + ".", QStringLiteral("数遊帳"));
}

bool AskYesNo(QWidget* parent, const QString& text, const QString& caption)
{
    if (g_messages != nullptr) {
        g_messages->push_back({ "question", text, caption });
        // Without an answer set, a recorded question counts as はい, while the real box has いいえ as
        // its default.
        return !g_questionAnswer || g_questionAnswer(text);
    }
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("はい(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("いいえ(&N)"));
    box.setDefaultButton(QMessageBox::No); // Return must not replace a file by accident
    MakeModalAboveAll(&box);
    // Escape or closing the box gives No, the one button with a refusing role, and so false.
    const bool yes = box.exec() == QMessageBox::Yes;
    ReturnKeyboard(parent);
    return yes;
}

UnsavedAnswer AskToSave(QWidget* parent, const QString& text, const QString& caption)
{
    if (g_messages != nullptr) {
        g_messages->push_back({ "save question", text, caption });
        return g_saveQuestionAnswer ? g_saveQuestionAnswer(text) : UnsavedAnswer::Save;
    }
    QMessageBox box(
        QMessageBox::Question, caption, text, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.button(QMessageBox::Save)->setText(QStringLiteral("保存する(&S)"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("保存しない(&D)"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("キャンセル"));
    box.setDefaultButton(QMessageBox::Save);
    // Named outright, so that Escape and closing the box go back to the edits and neither save nor
    // drop them.
    box.setEscapeButton(QMessageBox::Cancel);
    MakeModalAboveAll(&box);
    const int chosen = box.exec();
    ReturnKeyboard(parent);
    // Whatever is neither Save nor Discard becomes Cancel, the answer that loses nothing.
    return chosen == QMessageBox::Save   ? UnsavedAnswer::Save
        : chosen == QMessageBox::Discard ? UnsavedAnswer::Discard
                                         : UnsavedAnswer::Cancel;
}

void ShowSaved(QWidget* parent, const QString& text, const QString& path, const QString& details)
{
    // Two lines, or three with details; empty details add no line break at the end.
    const QString message = text + u'\n' + path + (details.isEmpty() ? QString() : u'\n' + details);
    SavedAnswer answer = SavedAnswer::Close;
    if (g_messages != nullptr) {
        g_messages->push_back({ "saved", message, QStringLiteral("数遊帳") });
        if (g_savedAnswer)
            answer = g_savedAnswer(path);
    } else {
        QMessageBox box(QMessageBox::Information, QStringLiteral("数遊帳"), message, QMessageBox::NoButton, parent);
        box.setTextInteractionFlags(Qt::TextSelectableByMouse); // the path, to copy
        QPushButton* open = box.addButton(QStringLiteral("開く(&O)"), QMessageBox::ActionRole);
        QPushButton* folder = box.addButton(QStringLiteral("フォルダーを開く(&F)"), QMessageBox::ActionRole);
        QPushButton* close = box.addButton(QStringLiteral("閉じる(&C)"), QMessageBox::AcceptRole);
        box.setDefaultButton(close);
        box.setEscapeButton(close);
        MakeModalAboveAll(&box);
        box.exec();
        ReturnKeyboard(parent);
        // For buttons added with their own text, the result of exec() does not name the button, so
        // the clicked one is compared by pointer. The box owns the buttons, which is why this
        // happens before it goes out of scope.
        answer = box.clickedButton() == open ? SavedAnswer::OpenFile
            : box.clickedButton() == folder  ? SavedAnswer::OpenFolder
                                             : SavedAnswer::Close;
    }
    if (answer == SavedAnswer::Close)
        return;
    // For /data/a.pdf the folder is /data. Recorded answers come through here as well, so a test
    // that answers OpenFile or OpenFolder reaches OpenDocument, and a failure there adds a
    // "warning" after the "saved" message.
    const QString target = answer == SavedAnswer::OpenFile ? path : QFileInfo(path).absolutePath();
    if (!OpenDocument(target))
        ShowWarningBox(parent,
            QStringLiteral("%1 を開けませんでした。デスクトップに、これを開くアプリケーションがありません。")
                .arg(target),
            QStringLiteral("警告"));
}

std::optional<QString> RunOpenDialog(QWidget* parent, const OpenDialogSetup& setup)
{
    if (g_fileDialogAnswer)
        return g_fileDialogAnswer(setup);
    return RunFileDialog(parent, kOpenFile, setup.directory, setup.nameFilters, {});
}

std::optional<QString> RunSaveDialog(QWidget* parent, const SaveDialogSetup& setup)
{
    if (g_saveDialogAnswer)
        return g_saveDialogAnswer(setup);
    return RunFileDialog(parent, kSaveFile, setup.directory, setup.nameFilters, setup.fileName);
}

std::optional<SaveChoice> ChooseSaveFile(QWidget* parent, const QString& proposed, const QStringList& nameFilters)
{
    const QFileInfo info(proposed);
    const auto chosen = RunSaveDialog(parent, { info.absolutePath(), info.fileName(), nameFilters });
    if (!chosen)
        return std::nullopt;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as a
    // file to be replaced. A path that cannot be examined, other than one not found, throws
    // filesystem_error.
    const bool exists = std::filesystem::exists(std::filesystem::symlink_status(ToStd(*chosen)));
    if (exists
        && !AskYesNo(
            parent, QStringLiteral("%1 はもうあります。置き換えますか？").arg(*chosen), QStringLiteral("確認")))
        return std::nullopt;
    // With `exists` true this is reached only after a はい, which is what `replaces` promises.
    return SaveChoice { *chosen, exists };
}

std::optional<QString> RunFolderDialog(QWidget* parent, const FolderDialogSetup& setup)
{
    if (g_folderDialogAnswer)
        return g_folderDialogAnswer(setup);
    return RunFileDialog(parent, kFolder, setup.directory, {}, {}, setup.caption);
}

bool RunModalAboveAll(QDialog& dialog, QWidget* parent)
{
    GuardEveryFileDialog();
    MakeModalAboveAll(&dialog);
    // A print dialog printing to a file: the file is chosen in the program's own save dialog (a PDF,
    // a name every share takes) rather than the one Qt's print dialog opens by itself.
    auto* browse = dialog.findChild<QToolButton*>(QStringLiteral("fileBrowser"));
    // The names of Qt's own widgets in its print dialog. Another dialog, or one that lacks either
    // of them, runs unchanged.
    auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    if (browse != nullptr && file != nullptr) {
        // Drops every connection of the button's click, Qt's own included; otherwise its file
        // chooser would open besides the program's.
        QObject::disconnect(browse, &QToolButton::clicked, nullptr, nullptr);
        QObject::connect(browse, &QToolButton::clicked, &dialog, [&dialog, file] {
            // The field may hold a folder or a file: a folder /data opens there with no name
            // proposed, /data/a.pdf opens /data and proposes a.pdf. Cancelling leaves the field as
            // it was.
            const QFileInfo info(file->text());
            const auto chosen = RunSaveDialog(&dialog,
                { info.isDir() ? info.filePath() : info.absolutePath(), info.isDir() ? QString() : info.fileName(),
                    { QStringLiteral("PDF ファイル (*.pdf)") } });
            if (chosen)
                file->setText(*chosen);
        });
    }
    const bool accepted = dialog.exec() == QDialog::Accepted;
    ReturnKeyboard(parent);
    return accepted;
}

// A reference to the global itself, so it follows a later AnswerPrintDialogs; it is empty when no
// answer is set, and must be tested before it is called.
const std::function<bool(QPrintDialog&, QPrinter&)>& PrintDialogAnswer() { return g_printDialogAnswer; }

namespace TestHooks {
void AnswerPrintDialogs(std::function<bool(QPrintDialog&, QPrinter&)> answer)
{
    g_printDialogAnswer = std::move(answer);
}
// The list stays the caller's: it has to outlive the recording, and be taken out with nullptr
// before it goes.
void RecordMessages(std::vector<Message>* messages) { g_messages = messages; }
void AnswerFileDialogs(std::function<std::optional<QString>(const OpenDialogSetup&)> answer)
{
    g_fileDialogAnswer = std::move(answer);
}
// Also answers ChooseSaveFile and the file button of a print dialog, since both go through
// RunSaveDialog.
void AnswerSaveDialogs(std::function<std::optional<QString>(const SaveDialogSetup&)> answer)
{
    g_saveDialogAnswer = std::move(answer);
}
void AnswerFolderDialogs(std::function<std::optional<QString>(const FolderDialogSetup&)> answer)
{
    g_folderDialogAnswer = std::move(answer);
}
// Takes effect only while RecordMessages has a list; without one the real question is shown
// whatever is set here.
void AnswerQuestions(std::function<bool(const QString&)> answer) { g_questionAnswer = std::move(answer); }
void AnswerSaveQuestions(std::function<UnsavedAnswer(const QString&)> answer)
{
    g_saveQuestionAnswer = std::move(answer);
}
void AnswerSavedMessages(std::function<SavedAnswer(const QString& path)> answer) { g_savedAnswer = std::move(answer); }
}
