#pragma once

#include <QDialog>
#include <QString>

#include <vector>

struct ClassList;
class DetachedWork;
class QColor;
class QPalette;
class QScrollArea;
class TButton;
class TLabel;

// Why the name picker is asked for: at start-up and at Start it shows only for a class with names
// (without one the program goes on as it always has); from the menu it shows whatever the list holds.
enum class PickReason { StartUp, Start, Menu };

class TNamePicker;

namespace TestHooks {
// The buttons of the names shown, in the list's order.
const std::vector<TButton*>& NameButtons(const TNamePicker& picker);
}

// The mark around the name with the keyboard's focus: its colour on a palette, at least 3:1 against
// the button's face, and its width.
inline constexpr int kFocusMarkWidth = 4;
QColor FocusMarkColour(const QPalette& palette);

// The pupil says who they are: one big button per name of the class list, the keys' size and font
// (one smaller size for every name where a name needs it, on two lines where that lets it be larger),
// in rows that scroll when the class is large; mouse, touch and keyboard alike (arrow keys or Tab
// between names, Enter or Space to pick). Modal for the main window below it: a name is picked, or
// the picker closed, before the keys or Start take a press.
class TNamePicker : public QDialog {
    Q_OBJECT

public:
    static constexpr int kColumns = 6;
    static constexpr int kVisibleRows = 4;

    TNamePicker();

    // A class list not answered within this moment is the one this machine read last.
    static constexpr int kMomentMs = 1500;

    TLabel* Heading;
    TLabel* KeptNote; // the names are those read last on this machine: the class folder does not answer
    QScrollArea* NameArea;
    TLabel* EmptyLabel; // when the list has no name, or cannot be read

    // Reads the class list off the GUI thread (the class folder may be a share that stalls), then
    // shows a button for each name above the window that opens it, the pupil chosen so far (else
    // the first) with the keyboard's focus. Where the class folder cannot be reached, or does not
    // answer within a moment, the list read last on this machine, which the picker says; a read
    // that answers later puts its names in. At start-up and at Start a list without a name shows
    // nothing (`unshown`).
    void ShowAbove(const QWidget* owner, PickReason reason);
    // From ShowAbove until the class list has been read.
    bool Reading() const { return m_reading != nullptr; }
    void ApplyNotation(bool kanji);

signals:
    // A name was picked; `thenStart` when Start asked for it, so that the run begins.
    void picked(const QString& name, bool thenStart);
    // The list read has no name, and the picker does not show for this reason.
    void unshown(PickReason reason);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the list read, or kept here (`stalled`: the read has not answered yet).
    void Answer(const ClassList& list, bool stalled);
    void Fill(const ClassList& list);
    void FitNames();
    void Pick(const QString& name);
    void Focus(TButton* button);

    std::vector<TButton*> m_buttons;
    std::vector<QString> m_names; // of the buttons, as the list has them
    QWidget* m_grid;
    DetachedWork* m_reading = nullptr;
    const QWidget* m_owner = nullptr;
    PickReason m_reason = PickReason::Menu;
    bool m_thenStart = false;
    bool m_unreadable = false;
    bool m_answered = false; // the picker has shown what it read, or the copy here
    bool m_kept = false; // the names shown are those kept here
    bool m_unreached = false; // nothing kept here, and the class folder has not answered
    bool m_kanji = false;
    bool m_placed = false;

    friend const std::vector<TButton*>& TestHooks::NameButtons(const TNamePicker&);
};
