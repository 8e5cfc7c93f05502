#pragma once

// File dialogs that cannot destroy anything. Qt's own file dialog, which the program uses, lets
// whoever sits at it delete (the Delete key, the context menu), rename (F2, the context menu) and
// move (dragging to a folder or out to the desktop's trash) the files and folders it lists: a
// child could lose a teacher's problem file or a pupil's results in two key presses. Here none of
// it works; a new folder can still be made, by name, where a file is saved or a folder chosen.

#include <QFileDialog>

class QLabel;

// Guards every file dialog of the program as it is shown, those that Qt opens by itself included
// (the print dialog's), and keeps every one of them Qt's own, never the desktop's, whose dialog
// deletes and renames as well. Installing again does nothing.
void GuardEveryFileDialog();

// Takes from one file dialog all that deletes, renames or moves, and makes its new-folder button and
// menu item ask for the folder's name (one every share takes). Doing it again does nothing.
void GuardFileDialog(QFileDialog* dialog);

// The program's file dialog. Saving, the name typed is one every share takes and gets the chosen
// filter's extension when it has none (NameToSave); otherwise the dialog says why and stays open.
class SafeFileDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit SafeFileDialog(QWidget* parent);

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Say(const QString& problem);

    QLabel* m_problem = nullptr; // why the name typed is not taken; made with the dialog's widgets
};
