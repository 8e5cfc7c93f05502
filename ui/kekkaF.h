#pragma once

#include "engine/quiz/Results.h"

#include <QDialog>

#include <cstdint>

class QLabel;
class QPushButton;
class QTreeWidget;
class RunSender;
class TLabel;

// The results window: the rows of the run that has just ended. Each showing has the results
// report rebuild the list and write the results file.
class TKekkaForm : public QDialog, public ResultsView {
    Q_OBJECT

public:
    TKekkaForm();

    QPushButton* Button1; // "とじる"
    QTreeWidget* ListView1;
    // Beside the designed window, below it: a class's run that waits on this machine for the class
    // folder (the window grows by this line while it shows).
    TLabel* SendLater;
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

    // After the window shows, for this long a key that would press とじる does not: the pupil may still
    // be pressing Enter for the last answer, and would never see the results.
    static constexpr std::int32_t kCloseMomentMs = 1500;

    // ResultsView
    void ClearRows() override;
    void AddRow(const std::string& number, const std::string& problem, const std::string& answer,
        const std::string& mark, const std::string& time) override;

signals:
    // A key pressed here, offered first to whoever answers with the keyboard during a run: a
    // desktop may hand the keyboard to this window when the pupil clicks the main window below it
    // (Weston does). Taken when it comes back accepted.
    void keyTyped(QKeyEvent* event);
    // A class's run has reached its pupil's folder.
    void runSent();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A key for とじる that comes too soon, or is held down.
    bool Hasty(const QKeyEvent* event) const;

    void ShowSendLater(bool shown);

    RunSender* m_sender;
    void ShowPupil(const QString& name);

    bool m_placed = false;
    std::int32_t m_shownMs = 0; // the platform's clock when the results last showed
};

extern TKekkaForm* KekkaForm;
