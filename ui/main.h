#pragma once

#include "engine/quiz/RunController.h"
#include "engine/quiz/TypedAnswer.h"
#include "settings/TeacherLock.h"
#include "ui/platform/Dialogs.h"
#include "ui/platform/GuiPlatform.h"
#include "ui/pupil/NamePicker.h"

#include <QMainWindow>

#include <array>
#include <vector>

class QAction;
class QCheckBox;
class QProgressDialog;
class QTimer;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class PracticeMaker;
class ProgressCell;
struct SizePreset;

// The main window: the problem, the keypad, Start and Stop, the judgement and the status bar. It
// holds no quiz logic: it shows what the run controller tells it through QuizView and passes the
// pupil's presses on.
class TMainform : public QMainWindow, public QuizView {
    Q_OBJECT

public:
    TMainform();

    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label3;
    TLabel* Label4;
    TButton* Button0; // answers 0, beside key 10
    TButton* Button1;
    TButton* Button2;
    TButton* Button3;
    TButton* Button4;
    TButton* Button5;
    TButton* Button6;
    TButton* Button7;
    TButton* Button8;
    TButton* Button9;
    TButton* Button10;
    TButton* Button11; // Start
    TButton* Button12; // Stop
    ProgressCell* Progress; // the free cell right of key 10: problems left, then the first-try count
    TLabel* TypedDigits; // digits typed on the keyboard, shown after the problem until judged
    QStatusBar* StatusBar1;
    QLabel* StatusPanel0; // the time of the last correct answer
    QLabel* StatusPanel1; // the problem file
    QLabel* StatusPanel2; // the pupil's name, beside the designed panels; hidden with no pupil chosen
    // The pupil's own practice, beside the designed controls and shown only while the teacher offers
    // it: chosen in the free strip above Start or in the menu, Start then asks it; the status bar
    // says whether it is ready.
    QCheckBox* PracticeCheck;
    QLabel* StatusPanel3;
    QLabel* PupilName; // the pupil's name again, large, beside the designed controls (PupilNameRect)
    QMenu* File1;
    QAction* Pick1; // the name picker: in the menu only while a class is set up
    QAction* N3;
    QAction* Practice1; // the pupil's own practice, checked with PracticeCheck
    QAction* Check1; // the problem-file check
    QAction* Records1; // the records of the runs
    QAction* N1;
    QAction* Exit1;
    QMenu* S1;
    QAction* O1;
    QAction* Class1; // the class settings
    QAction* Password1; // the teacher's password: set, changed or removed
    QAction* N4; // before the lock's items, shown with them
    QAction* Unlock1; // "せんせい": the teacher opens the lock; only while it is locked
    QAction* Lock1; // the teacher locks again; only while it is open
    QMenu* D1;
    QAction* L1;
    QAction* M1;
    QAction* S2;
    QMenu* Help1;
    QAction* Help2;
    QAction* N2;
    QAction* About1;
    OpenDialogSetup OpenDialog1; // the folder and filters FormShow sets; the dialog is made when it runs

    // The number keys 0 to 10, by the number they answer.
    TButton* Key(int number) const { return m_keys[static_cast<std::size_t>(number)]; }

    void FormShow();
    void Button11Click();
    // Start's run controller command (StartCommand) with its own long-load dialog, once a pupil of a
    // class has said who they are.
    void RunStartCommand();
    void Button12Click();
    void NumberKeyClick(QPushButton* key);
    void N3Click();
    void Check1Click();
    void Records1Click();
    // Makes the file the problem file in use, shown in panel 1 of the status bar.
    void UseProblemFile(const QString& path);
    void Exit1Click();
    void O1Click();
    void Class1Click();
    void Pick1Click();
    // The pupil chose their own practice, or chose it no more (the check and the menu item).
    void ChoosePractice(bool chosen);
    // Whether the practice is chosen and offered: Start then asks it.
    bool PracticeChosen() const;
    // The teacher's setup of the practice, or the pupil, changed: looks again whether it is offered,
    // and makes the pupil's practice afresh.
    void RemakePractice();
    void Password1Click();
    void Unlock1Click();
    void Lock1Click();
    // Enables the teacher's menu items, or not, for the lock's state, and shows the lock's own items
    // while there is a password. Which items are the teacher's is the menu's table (main.cpp).
    void ApplyLock(TeacherLock::State state);
    // Shows whether a class is set up (the name picker's menu item) and the pupil chosen.
    void ShowClass();
    // Makes the name the pupil at this machine, shown in the status bar; nothing of the last child's
    // run stays on the screen.
    void UsePupil(const QString& name);
    void L1Click();
    void M1Click();
    void S2Click();
    void Help2Click();
    void About1Click();
    // The pause after a typed "1" is over: it counts as 1.
    void TypedPauseElapsed();
    // A key typed during a run answers like the on-screen keys (digits, Enter, Backspace, Esc); it
    // never presses Start or Stop. True when the key was taken, false outside a run.
    bool TypeKey(int key, const QString& text);

    // Puts the captions of one notation on this window.
    void ApplyNotation(bool kanji);

signals:
    // The notation read at the first showing, for every window (connected where the windows are made).
    void notationChosen(bool kanji);
    void optionsRequested();
    void aboutRequested();
    void checkRequested();
    void recordsRequested();
    void classSettingsRequested();
    void passwordRequested();
    void unlockRequested();
    void lockRequested();
    // The settings file was read at the window's first showing: the program starts here.
    void settingsRead();
    // The last child's results are no longer theirs to see: the name changed.
    void resultsForgotten();
    // The pupil is to pick their name, for a reason: at start-up, at Start, from the menu.
    void pupilWanted(PickReason reason);
    // The run has ended: the results window shows and fills itself before this returns.
    void resultsRequested();

public:
    // QuizView
    void SetWindowTitle(const std::string& text) override;
    void SetProblemText(const std::string& text) override;
    void SetJudgementText(const std::string& text) override;
    TColor GetJudgementColour() const override;
    void SetJudgementColour(TColor colour) override;
    void SetTimeText(const std::string& text) override;
    void SetStartEnabled(bool enabled) override;
    void SetStopEnabled(bool enabled) override;
    bool IsStopEnabled() const override;
    void SetNumberButtons(bool enabled) override;
    void ShowResults() override;
    void ShowWarning(const std::string& text, const std::string& caption) override;
    void FileRefused(const std::string& path, const std::string& why) override;
    void SetProgressText(const std::string& text) override;
    bool KeepLoading(std::uint64_t bytesRead, std::uint64_t fileSize) override;
    void ForgetResults() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The preset chosen, or the largest smaller one that fits the screen.
    void ApplyPreset(const SizePreset& chosen);
    void CreateControls();
    void CreateMenu();
    void JudgeTyped(const std::optional<std::string>& answer);
    void ShowTypedDigits();
    void ShowPupil(bool kanji);
    void PlacePracticeCheck(int top, int bottom, int left, int right, int pixels);
    // Shows whether the practice is offered, chosen and ready, in the notation given.
    void ShowPractice(bool kanji);
    // Start with the practice: at once when it is ready, after it when it is being made, or with the
    // problem file, after a word to the pupil, when it cannot be made.
    void StartPracticeRun();
    void PracticeMade();
    // Start's own command with the problem file, as designed.
    void RunProblemFile();
    // The pupil's name in its place for a preset, in the headings' size or the largest that fits.
    void PlacePupilName(const SizePreset& preset);

    std::array<TButton*, 11> m_keys {};
    std::vector<QAction*> m_teachers; // the menu items behind the teacher's lock
    TypedAnswer m_typed;
    static constexpr int kLoadingMomentMs = 300;
    QProgressDialog* m_loading = nullptr; // while Start reads a long problem file
    std::int32_t m_loadingSince = 0; // the platform's clock at the read's first report
    QTimer* m_typedPause = nullptr;
    TColor m_judgementColour = clWindowText;
    PracticeMaker* m_practice = nullptr;
    bool m_practiceChosen = false;
    bool m_practiceOffered = false; // as the practice maker found it last
    QProgressDialog* m_waiting = nullptr; // Start waits for the practice being made
    const SizePreset* m_preset = nullptr; // the one applied last; none: the designed layout
};

extern TMainform* Mainform;
