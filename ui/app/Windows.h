#pragma once

// The program's windows and how they meet: every connection from one window to another is made
// here, where the windows are made.

class TCheckForm;
class TRecordsForm;
class TDrillForm;
class TClassForm;
class TPracticeForm;
class TNamePicker;
class TeacherLockGuard;

// Creates the four designed windows in their order (the main window, the about box, the results,
// the options), hidden, and connects them; DestroyWindows removes them, and the teacher's windows
// made since.
void CreateWindows();
void DestroyWindows();

// Puts the captions of one notation on every window, in the order of the notation table: the main
// window, the results list, the about box (the options dialog has none); then the name picker. The
// teacher's windows speak kanji in either.
void ApplyNotation(bool kanji);

// The teacher's windows, made (and connected) when first asked for.
TCheckForm* CheckWindow();
TRecordsForm* RecordsWindow();
TDrillForm* DrillWindow();
TClassForm* ClassWindow();
TPracticeForm* PracticeWindow();

// The name picker of a class, made (in the notation in force, and connected) when first wanted.
TNamePicker* NamePickerWindow();

// The teacher's lock as the program wires it.
TeacherLockGuard* LockGuard();
