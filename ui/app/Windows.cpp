/*
 * Makes the program's windows and joins them by signals, so that one window's request reaches
 * another through a connection made here. CreateWindows makes the fixed windows, the desk and the
 * lock guard, then connects them; the name picker waits for the first call of NamePickerWindow,
 * and each teacher's window gets its connections from ConnectDeskWindow. Desk, Picker and Lock are
 * shared by the functions and the lambdas, which read them when a signal comes. The functions that
 * go through Desk therefore need CreateWindows to have run and DestroyWindows not yet.
 */
#include "ui/app/Windows.h"

#include "engine/quiz/QuizState.h"
#include "ui/About.h"
#include "ui/OpF.h"
#include "ui/app/TeacherLockGuard.h"
#include "ui/desk/CheckF.h"
#include "ui/desk/ClassF.h"
#include "ui/desk/DrillF.h"
#include "ui/desk/PracticeF.h"
#include "ui/desk/RecordsF.h"
#include "ui/desk/TeacherDesk.h"
#include "ui/desk/TeacherPasswordBox.h"
#include "ui/kekkaF.h"
#include "ui/main.h"
#include "ui/pupil/NamePicker.h"
#include "ui/pupil/RunSender.h"

#include <QKeyEvent>

namespace {

TeacherDesk* Desk = nullptr;
// Null until NamePickerWindow first makes it; that null is also how ApplyNotation knows that there
// is no picker to caption.
TNamePicker* Picker = nullptr;
TeacherLockGuard* Lock = nullptr;

// What a child at the keyboard may have open while the program is locked: the run, its results, the
// name picker, the about box and the box in which the teacher opens the lock.
bool IsChildsWindow(const QWidget* window)
{
    // Windows with a program-wide pointer are compared by address, the picker and the password box
    // by class. The options dialog is not in the list, so the lock treats it as the teacher's.
    return window == Mainform || window == KekkaForm || window == AboutBox
        || qobject_cast<const TNamePicker*>(window) != nullptr
        || qobject_cast<const TeacherPasswordBox*>(window) != nullptr;
}

// The picker for the pupil's reason; Start goes on without it when the class has no name to pick.
// At start-up the runs that wait on this machine for their class folders set out as well.
void WantPupil(PickReason reason)
{
    if (reason == PickReason::StartUp)
        RunSender::SendWaiting();
    // No answer comes back from this call: the picker reports through `picked` or `unshown`, which
    // NamePickerWindow connects to the main window.
    NamePickerWindow()->ShowAbove(Mainform, reason);
}

// What each teacher's window asks of the others, connected when the desk makes it.
struct ConnectDeskWindow {
    // Nothing to connect for the check window; the overload lets the same functor be called with
    // it too.
    void operator()(TCheckForm&) const { }
    void operator()(TRecordsForm& records) const
    {
        QObject::connect(&records, &TRecordsForm::problemFileMade, Mainform, &TMainform::UseProblemFile);
        // Desk->Drill() is called when the signal comes, not when the connection is made, so
        // opening the records does not make the drill window as well.
        QObject::connect(&records, &TRecordsForm::drillRequested, &records,
            [&records] { Desk->Drill()->ShowAbove(&records, Mainform); });
        QObject::connect(&records, &TRecordsForm::classListMergeRequested, &records, [&records] {
            TClassForm* form = Desk->Class();
            form->ShowAbove(&records);
            form->TakeBothOnceRead();
        });
    }
    void operator()(TDrillForm& drill) const
    {
        QObject::connect(&drill, &TDrillForm::problemFileMade, Mainform, &TMainform::UseProblemFile);
    }
    void operator()(TClassForm& form) const
    {
        QObject::connect(&form, &TClassForm::classSaved, Mainform, &TMainform::ShowClass);
        // CreateWindows makes Lock after Desk, which is no trouble here: the lambda reads the
        // variable when the button's signal comes.
        QObject::connect(&form, &TClassForm::passwordRequested, &form, [&form] { Lock->ChangePassword(&form); });
    }
    void operator()(TPracticeForm& form) const
    {
        QObject::connect(&form, &TPracticeForm::practiceSaved, Mainform, &TMainform::RemakePractice);
    }
};

} // namespace

void ApplyNotation(bool kanji)
{
    Mainform->ApplyNotation(kanji);
    KekkaForm->ApplyNotation(kanji);
    AboutBox->ApplyNotation(kanji);
    // A picker not made yet misses nothing: NamePickerWindow gives it the notation of user.kanji
    // when it makes it.
    if (Picker != nullptr)
        Picker->ApplyNotation(kanji);
}

TCheckForm* CheckWindow() { return Desk->Check(); }

TRecordsForm* RecordsWindow() { return Desk->Records(); }

TDrillForm* DrillWindow() { return Desk->Drill(); }

TClassForm* ClassWindow() { return Desk->Class(); }

TPracticeForm* PracticeWindow() { return Desk->Practice(); }

TeacherLockGuard* LockGuard() { return Lock; }

TNamePicker* NamePickerWindow()
{
    // The connections are made inside this branch, once for the one picker. Made at each call they
    // would add up, and a single pick would start the run several times.
    if (Picker == nullptr) {
        Picker = new TNamePicker;
        Picker->ApplyNotation(user.kanji);
        QObject::connect(Picker, &TNamePicker::picked, Mainform, [](const QString& name, bool thenStart) {
            Mainform->activateWindow(); // the keyboard answers in the main window from the first problem
            // The pupil is set before the start command, so that the run that begins is already
            // under the picked name.
            Mainform->UsePupil(name);
            if (thenStart)
                Mainform->RunStartCommand();
        });
        // With no picker shown, a wanted start still has to happen, so it is run from here. For
        // another reason, such as StartUp, nothing follows and no run begins by itself.
        QObject::connect(Picker, &TNamePicker::unshown, Mainform, [](PickReason reason) {
            if (reason == PickReason::Start)
                Mainform->RunStartCommand();
        });
    }
    return Picker;
}

void CreateWindows()
{
    KeepSelectionReadable();
    // The main window comes first because the lock guard is given its pointer below, and the
    // connections need both their ends made.
    Mainform = new TMainform;
    AboutBox = new TAboutBox;
    KekkaForm = new TKekkaForm;
    OpForm = new TOpForm;
    Desk = new TeacherDesk(ConnectDeskWindow {});
    Lock = new TeacherLockGuard(Mainform, &IsChildsWindow);
    // A signal sent before its connection goes unheard, so the main window must not read the
    // settings before this line, or the lock would not start.
    QObject::connect(Mainform, &TMainform::settingsRead, Lock, [] { Lock->Start(); });
    QObject::connect(Mainform, &TMainform::unlockRequested, Lock, [] { Lock->AskToUnlock(Mainform); });
    QObject::connect(Mainform, &TMainform::lockRequested, Lock, [] { Lock->LockAgain(); });
    QObject::connect(Mainform, &TMainform::passwordRequested, Lock, [] { Lock->ChangePassword(Mainform); });
    QObject::connect(Mainform, &TMainform::resultsForgotten, KekkaForm, &TKekkaForm::ForgetRun);
    // The menu's choice and the saved options both end in ApplyNotation, so the windows change
    // notation together whichever way it was chosen.
    QObject::connect(Mainform, &TMainform::notationChosen, [](bool kanji) { ApplyNotation(kanji); });
    QObject::connect(OpForm, &TOpForm::saved, [](bool kanji) { ApplyNotation(kanji); });
    QObject::connect(Mainform, &TMainform::optionsRequested, OpForm, [] { OpForm->ShowAbove(Mainform); });
    QObject::connect(OpForm, &TOpForm::practiceSettingsRequested, OpForm, [] { Desk->Practice()->ShowAbove(OpForm); });
    QObject::connect(Mainform, &TMainform::aboutRequested, AboutBox, [] { AboutBox->ShowAbove(Mainform); });
    // The next practice takes a class's run in once it is in the pupil's folder.
    QObject::connect(KekkaForm, &TKekkaForm::runSent, Mainform, [] {
        if (Mainform->PracticeChosen())
            Mainform->RemakePractice();
    });
    // The event belongs to the sender and is good only during the signal, so this must stay a
    // direct call, as it is between objects of one thread. A key that TypeKey does not take is
    // left unaccepted.
    QObject::connect(KekkaForm, &TKekkaForm::keyTyped, Mainform, [](QKeyEvent* event) {
        if (Mainform->TypeKey(event->key(), event->text()))
            event->accept();
    });
    // The sender is passed on as the owner, so the results open above the main window.
    QObject::connect(Mainform, &TMainform::resultsRequested, KekkaForm, [] { KekkaForm->ShowResults(Mainform); });
    // The problem file and the dialog's setup are read when the signal comes, so the check opens
    // on the file in use at that moment.
    QObject::connect(Mainform, &TMainform::checkRequested, Mainform,
        [] { Desk->Check()->ShowAbove(Mainform, FromStd(user.problemFile), Mainform->OpenDialog1); });
    QObject::connect(Mainform, &TMainform::recordsRequested, Mainform, [] { Desk->Records()->ShowAbove(Mainform); });
    QObject::connect(
        Mainform, &TMainform::classSettingsRequested, Mainform, [] { Desk->Class()->ShowAbove(Mainform); });
    QObject::connect(Mainform, &TMainform::pupilWanted, Mainform, &WantPupil);
}

void DestroyWindows()
{
    // Taken down in the reverse order of making, with the picker after the lock. The guard holds a
    // pointer to the main window, and the lambdas above call it, so the main window goes last.
    delete Lock;
    Lock = nullptr;
    delete Picker;
    // Back to null, so that a later NamePickerWindow makes a new picker instead of returning a
    // deleted one.
    Picker = nullptr;
    delete Desk;
    Desk = nullptr;
    delete OpForm;
    delete KekkaForm;
    delete AboutBox;
    delete Mainform;
    OpForm = nullptr;
    KekkaForm = nullptr;
    AboutBox = nullptr;
    Mainform = nullptr;
}
