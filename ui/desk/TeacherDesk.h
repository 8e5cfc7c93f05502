#pragma once

#include <functional>
#include <memory>
#include <tuple>

class TCheckForm;
class TRecordsForm;
class TDrillForm;
class TClassForm;
class TPracticeForm;

// The teacher's windows: the problem-file check, the records of the runs, the drill maker, the
// class settings and the practice's settings without a class. Each is made when first asked for:
// most runs of the program never open them, and start-up would pay for their lists and the chart.
// Once made, each is handed to `connect`, which connects it to the other windows where every
// connection is made (ui/app/Windows.cpp). They speak to the teacher in kanji whatever the notation
// (engine/records/DeskWords.h), which is the pupils'.
class TeacherDesk {
public:
    // `connect` takes each window: a callable with an overload for each (TCheckForm& and so on).
    template <typename Connect>
    explicit TeacherDesk(const Connect& connect)
        : m_connect(connect, connect, connect, connect, connect)
    {
    }
    ~TeacherDesk(); // removes the windows made

    TCheckForm* Check();
    TRecordsForm* Records();
    TDrillForm* Drill();
    TClassForm* Class();
    TPracticeForm* Practice();

private:
    template <typename Form> Form* Window();
    template <typename Each> void ForEachWindow(Each each);

    // The one table of the windows, none of them made at first, which the teardown walks.
    std::tuple<std::unique_ptr<TCheckForm>, std::unique_ptr<TRecordsForm>, std::unique_ptr<TDrillForm>,
        std::unique_ptr<TClassForm>, std::unique_ptr<TPracticeForm>>
        m_windows;
    std::tuple<std::function<void(TCheckForm&)>, std::function<void(TRecordsForm&)>, std::function<void(TDrillForm&)>,
        std::function<void(TClassForm&)>, std::function<void(TPracticeForm&)>>
        m_connect;
};
