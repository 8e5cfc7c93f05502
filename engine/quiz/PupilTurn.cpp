/*
 * Passes the turn in the global user record: the name and its pupilHasRun flag change first, then
 * ClearLastRun empties the window.
 */
#include "engine/quiz/PupilTurn.h"

#include "engine/quiz/QuizState.h"
#include "engine/quiz/RunController.h"

bool StartAsksForPupil() { return !user.classFolder.empty() && (user.pupil.empty() || user.pupilHasRun); }

void LetPupilGo(QuizView& view)
{
    // When no name is set, as on a second call in a row, lastPupil keeps the earlier name.
    if (!user.pupil.empty())
        user.lastPupil = user.pupil;
    user.pupil.clear();
    user.pupilHasRun = false;
    ClearLastRun(view);
}

void PickPupil(QuizView& view, const std::string& name)
{
    user.pupil = name;
    user.pupilHasRun = false;
    ClearLastRun(view);
}

const std::string& PupilToOffer() { return user.pupil.empty() ? user.lastPupil : user.pupil; }

void ClearLastRun(QuizView& view)
{
    view.SetWindowTitle(RunTexts::kProgramTitle.In(user.kanji));
    view.SetProblemText({});
    view.SetJudgementText({});
    view.SetTimeText({});
    view.SetProgressText({});
    view.ForgetResults();
}
