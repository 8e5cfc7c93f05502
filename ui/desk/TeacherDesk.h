#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <tuple>

class TCheckForm;
class TRecordsForm;
class TDrillForm;
class TClassForm;

// The teacher's windows: the problem-file check, the records of the runs, the drill maker and the
// class settings. Each
// is made when first asked for, in the notation in force: most runs of the program never open them,
// and start-up would pay for their lists and the chart. What they ask of the other windows comes out
// as the desk's signals.
class TeacherDesk : public QObject {
    Q_OBJECT

public:
    TeacherDesk();
    ~TeacherDesk() override; // removes the windows made

    TCheckForm* Check();
    TRecordsForm* Records();
    TDrillForm* Drill();
    TClassForm* Class();

    // Puts the captions of one notation on each window made so far.
    void ApplyNotation(bool kanji);

signals:
    // A window of the desk wrote a problem file, which should be the one in use.
    void problemFileMade(const QString& path);
    // The records window asks for the drill maker.
    void drillRequested();
    // The class settings window saved the class folder or its list.
    void classSaved();

private:
    template <typename Form> Form* Window();
    template <typename Each> void ForEachWindow(Each each);

    // The one table of the windows, none of them made at first: notation and teardown both walk it.
    std::tuple<std::unique_ptr<TCheckForm>, std::unique_ptr<TRecordsForm>, std::unique_ptr<TDrillForm>,
        std::unique_ptr<TClassForm>>
        m_windows;
};
