/*
 * Makes the main windows, joins them by signals and deletes them. Requests from one window reach
 * another through the connections made in CreateWindows, and a notation change fans out through
 * ApplyNotation. The functions that use the window pointers do so unchecked, so they work only
 * between CreateWindows and DestroyWindows.
 */
#include "ui/Windows.h"

#include "engine/QuizState.h"
#include "ui/About.h"
#include "ui/CheckF.h"
#include "ui/DrillF.h"
#include "ui/OpF.h"
#include "ui/RecordsF.h"
#include "ui/TeacherDesk.h"
#include "ui/kekkaF.h"
#include "ui/main.h"

#include <QKeyEvent>

namespace {

TeacherDesk* Desk = nullptr;

} // namespace

void ApplyNotation(bool kanji)
{
    Mainform->ApplyNotation(kanji);
    KekkaForm->ApplyNotation(kanji);
    AboutBox->ApplyNotation(kanji);
    Desk->ApplyNotation(kanji);
}

TCheckForm* CheckWindow() { return Desk->Check(); }

TRecordsForm* RecordsWindow() { return Desk->Records(); }

TDrillForm* DrillWindow() { return Desk->Drill(); }

void CreateWindows()
{
    KeepSelectionReadable();
    Mainform = new TMainform;
    AboutBox = new TAboutBox;
    KekkaForm = new TKekkaForm;
    OpForm = new TOpForm;
    Desk = new TeacherDesk;
    // Both ways of choosing the notation end in the same function, so the four receivers stay in
    // step.
    QObject::connect(Mainform, &TMainform::notationChosen, [](bool kanji) { ApplyNotation(kanji); });
    QObject::connect(OpForm, &TOpForm::saved, [](bool kanji) { ApplyNotation(kanji); });
    QObject::connect(Mainform, &TMainform::optionsRequested, OpForm, [] { OpForm->ShowDialog(Mainform); });
    QObject::connect(Mainform, &TMainform::aboutRequested, AboutBox, [] { AboutBox->ShowBox(Mainform); });
    // A key typed in the results window goes to the main window, and is accepted only when TypeKey
    // takes it.
    QObject::connect(KekkaForm, &TKekkaForm::keyTyped, Mainform, [](QKeyEvent* event) {
        if (Mainform->TypeKey(event->key(), event->text()))
            event->accept();
    });
    QObject::connect(Mainform, &TMainform::resultsRequested, KekkaForm, [] { KekkaForm->ShowResults(Mainform); });
    // The file name is read when the signal fires, so the check gets the current one.
    QObject::connect(Mainform, &TMainform::checkRequested, Desk,
        [] { Desk->Check()->ShowFor(Mainform, FromStd(user.problemFile), Mainform->OpenDialog1); });
    QObject::connect(Mainform, &TMainform::recordsRequested, Desk, [] { Desk->Records()->ShowRecords(Mainform); });
    QObject::connect(
        Desk, &TeacherDesk::drillRequested, Mainform, [] { Desk->Drill()->ShowForm(Desk->Records(), Mainform); });
    QObject::connect(Desk, &TeacherDesk::problemFileMade, Mainform, &TMainform::UseProblemFile);
}

void DestroyWindows()
{
    // Deleting a sender or context object drops its connections. Null pointers afterwards make a
    // second call harmless.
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
