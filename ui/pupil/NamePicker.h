#pragma once

#include <QDialog>

#include <vector>

struct ClassList;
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

// The pupil says who they are: one big button per name of the class list, the keys' size and font,
// in rows that scroll when the class is large; mouse, touch and keyboard alike (arrow keys or Tab
// between names, Enter or Space to pick). Modal for the main window below it: a name is picked, or
// the picker closed, before the keys or Start take a press.
class TNamePicker : public QDialog {
    Q_OBJECT

public:
    static constexpr int kColumns = 6;
    static constexpr int kVisibleRows = 4;

    TNamePicker();

    TLabel* Heading;
    QScrollArea* NameArea;
    TLabel* EmptyLabel; // when the list has no name, or cannot be read

    // Reads the class list and shows a button for each name, above the window that opens it, the
    // pupil chosen so far, or the one whose run ended last (else the first), with the keyboard's
    // focus. False when it does not show.
    bool ShowAbove(const QWidget* owner, PickReason reason);
    void ApplyNotation(bool kanji);

signals:
    // A name was picked; `thenStart` when Start asked for it, so that the run begins.
    void picked(const QString& name, bool thenStart);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fill(const ClassList& list);
    void Pick(const QString& name);
    void Focus(TButton* button);

    std::vector<TButton*> m_buttons;
    QWidget* m_grid;
    bool m_thenStart = false;
    bool m_unreadable = false;
    bool m_kanji = false;
    bool m_placed = false;

    friend const std::vector<TButton*>& TestHooks::NameButtons(const TNamePicker&);
};
