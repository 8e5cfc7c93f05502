#pragma once

#include "engine/formats/ProblemCheck.h"
#include "ui/platform/Dialogs.h"

#include <QColor>
#include <QDialog>

class BackgroundJob;
class CheckModel;
class QLabel;
class QPushButton;
class QTableView;

class TCheckForm;

namespace TestHooks {
// The lines listed as a test reads them: mark, number, text, verdict; whether each is shown as
// skipped; and whether a check is under way.
int LineCount(const TCheckForm& window);
QStringList LineTexts(const TCheckForm& window, int row);
bool LineStandsOut(const TCheckForm& window, int row);
bool Checking(const TCheckForm& window);
}

// The colour of the box a marked character of a line stands on, against the row's background.
QColor CheckMarkFill(const QColor& background);

// The problem-file check: every line of a problem file with what Start makes of it, the skipped
// lines marked and coloured, and how many problems Start will ask.
class TCheckForm : public QDialog {
    Q_OBJECT

public:
    TCheckForm();

    QLabel* FileLabel; // the file checked
    QPushButton* ChooseButton; // "ほかのファイルを選ぶ(&O)..."
    QTableView* LineList;
    QLabel* SummaryLabel;
    QPushButton* CloseButton;

    // Shows the window above the window that opens it, for the file (the problem file in use), and
    // checks it. `choose` is where the choose button's dialog starts.
    void ShowAbove(const QWidget* owner, const QString& path, const OpenDialogSetup& choose);
    // Checks another file in the open window.
    void CheckFile(const QString& path);
    void ChooseButtonClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowCheck(const QString& path);

    CheckModel* m_model;
    BackgroundJob* m_job;
    OpenDialogSetup m_choose;
    bool m_placed = false;

    friend int TestHooks::LineCount(const TCheckForm&);
    friend QStringList TestHooks::LineTexts(const TCheckForm&, int);
    friend bool TestHooks::LineStandsOut(const TCheckForm&, int);
    friend bool TestHooks::Checking(const TCheckForm&);
};
