#pragma once

#include <string>

class QuizView;

// Whose turn it is at a class's machine. Thirty children take turns at one computer, so a run
// belongs to the child who said who they are for it: a run that ends leaves the name standing beside
// its results (the child who made it reads their score), and the next Start lets it go and asks who
// is there, the child who just finished offered first, so that they go on with one press and anyone
// else picks their own name. Whenever the name changes, nothing of the last child's run stays on the
// screen. Without a class none of it applies: Start runs as it always has.

// Start must ask who is at the keyboard first: a class, and no pupil chosen or the pupil's run over.
bool StartAsksForPupil();

// Start, in a class, before it asks: the name goes (kept as the one to offer first) and the last run
// leaves the screen.
void LetPupilGo(QuizView& view);

// A pupil said who they are: the name is the run's from now on, and the last run leaves the screen.
void PickPupil(QuizView& view, const std::string& name);

// The name the picker offers first: the pupil chosen, else the one whose run ended last here.
const std::string& PupilToOffer();

// The main window as before any run: the title without a problem number, no problem, judgement,
// time or closing score, and no results window of the run before.
void ClearLastRun(QuizView& view);
