#pragma once

#include "engine/quiz/Results.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

// The results window: the rows of the run that has just ended. Each showing has the results
// report rebuild the list and write the results file.
class TKekkaForm : public QDialog, public ResultsView {
    Q_OBJECT

public:
    TKekkaForm();

    QPushButton* Button1; // "とじる"
    QTreeWidget* ListView1;
    QLabel* PupilLabel; // whose run it is, in a class; beside the designed controls

    void FormShow();
    void Button1Click();
    void SetColumnHeader(int column, const QString& text);
    void ApplyNotation(bool kanji);

    // Shows the window above the window that opens it, or, when it is still open from an earlier
    // run, rebuilds it; then brings it to the front.
    void ShowResults(const QWidget* owner);
    // The child at the keyboard has changed: the window closes and keeps nothing of the run.
    void ForgetRun();

    // ResultsView
    void ClearRows() override;
    void AddRow(const std::string& number, const std::string& problem, const std::string& answer,
        const std::string& mark, const std::string& time) override;

signals:
    // A key pressed here, offered first to whoever answers with the keyboard during a run: a
    // desktop may hand the keyboard to this window when the pupil clicks the main window below it
    // (Weston does). Taken when it comes back accepted.
    void keyTyped(QKeyEvent* event);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowPupil(const QString& name);

    bool m_placed = false;
};

extern TKekkaForm* KekkaForm;
