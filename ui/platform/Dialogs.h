#pragma once

// Message boxes, questions and file dialogs: every one modal for the whole program and above every
// window, each with a test hook that answers it instead of showing it.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QApplication;
class QDialog;
class QPrintDialog;
class QPrinter;
class QWidget;

// Makes a box or dialog modal for the whole program and keeps it above every window, the
// stay-on-top results window and options dialog included: hidden behind them, it would leave the
// program looking frozen. Every box, file dialog and progress dialog goes through here.
void MakeModalAboveAll(QWidget* dialog);

// Runs a dialog modally above every window of the program, its file dialogs guarded, and a print
// dialog's own file chooser replaced by the program's save dialog; the keyboard is back in the
// parent's window afterwards. True when it is accepted.
bool RunModalAboveAll(QDialog& dialog, QWidget* parent);

// A modal warning box with one OK button.
void ShowWarningBox(QWidget* parent, const QString& text, const QString& caption);

// The standard error report: the error's text followed by ".", caption "数遊帳", error icon, OK.
void ShowErrorReport(QWidget* parent, const QString& text);

// A modal question with はい and いいえ, above every window of the program; true for はい.
bool AskYesNo(QWidget* parent, const QString& text, const QString& caption);

// What to do with edits not saved yet: save them (the default button, so that Return keeps them),
// let them go, or go back to them.
enum class UnsavedAnswer { Save, Discard, Cancel };
UnsavedAnswer AskToSave(QWidget* parent, const QString& text, const QString& caption);

// Says that a file was written and where (`text`, then the path, then `details`), with a button that
// opens the file and one that opens the folder holding it, each with the desktop's own application
// (OpenDocument), and one that closes the box (the default). Where the desktop opens neither, a
// warning says so.
enum class SavedAnswer { Close, OpenFile, OpenFolder };
void ShowSaved(QWidget* parent, const QString& text, const QString& path, const QString& details = {});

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

// The file to save to: the save dialog over the proposed path (the folder and the name), then the one
// question whether to replace a file that is there already. Nothing when the user cancels either.
struct SaveChoice {
    QString path;
    bool replaces = false; // a file is there, and the user said to replace it
};
std::optional<SaveChoice> ChooseSaveFile(QWidget* parent, const QString& proposed, const QStringList& nameFilters);

// What a folder dialog starts from: the folder and the dialog's caption.
struct FolderDialogSetup {
    QString directory; // empty: where the file dialog chooses
    QString caption;
};

// Runs a dialog that chooses a folder (one on a network share as well) modally, above every window
// of the program; the chosen folder's full path, or nothing when cancelled.
std::optional<QString> RunFolderDialog(QWidget* parent, const FolderDialogSetup& setup);

// The answer a test gives the print dialog (TestHooks::AnswerPrintDialogs), or none. The dialog is
// the printing module's (ui/report/Printing.cpp), which the program does not link.
const std::function<bool(QPrintDialog&, QPrinter&)>& PrintDialogAnswer();

// Test hooks: message boxes recorded instead of shown, file dialogs answered by the test.
namespace TestHooks {
struct Message {
    QString kind; // "warning", "error" or "question"
    QString text;
    QString caption;
};
void RecordMessages(std::vector<Message>* messages); // nullptr shows real boxes again
void AnswerFileDialogs(std::function<std::optional<QString>(const OpenDialogSetup&)> answer);
void AnswerSaveDialogs(std::function<std::optional<QString>(const SaveDialogSetup&)> answer);
void AnswerFolderDialogs(std::function<std::optional<QString>(const FolderDialogSetup&)> answer);
// The print dialog answered by the test instead of shown: made as it would show, so that the test
// reads what it proposes, and the printer, which the test may set up (to print into a PDF file).
void AnswerPrintDialogs(std::function<bool(QPrintDialog&, QPrinter&)> answer);
// Questions are recorded with the messages and answered by this (はい when none is set).
void AnswerQuestions(std::function<bool(const QString&)> answer);
// The question about edits not saved, recorded as a "save question" and answered by this (保存する
// when none is set).
void AnswerSaveQuestions(std::function<UnsavedAnswer(const QString&)> answer);
// A file written, recorded as "saved" with its text, path and details on lines of their own, and
// answered by this with the path (閉じる when none is set).
void AnswerSavedMessages(std::function<SavedAnswer(const QString& path)> answer);
}
