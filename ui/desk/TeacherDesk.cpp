/*
 * Makes each window on first request and returns the same one afterwards. The tuples are looked up
 * by form type, so a new window needs an entry in both, and its full type here, where windows are
 * made and destroyed.
 */
#include "ui/desk/TeacherDesk.h"

#include "ui/desk/CheckF.h"
#include "ui/desk/ClassF.h"
#include "ui/desk/DrillF.h"
#include "ui/desk/PracticeF.h"
#include "ui/desk/RecordsF.h"

TeacherDesk::~TeacherDesk()
{
    ForEachWindow([](auto& window) { window.reset(); });
}

template <typename Each> void TeacherDesk::ForEachWindow(Each each)
{
    std::apply([&each](auto&... window) { (each(window), ...); }, m_windows);
}

template <typename Form> Form* TeacherDesk::Window()
{
    std::unique_ptr<Form>& window = std::get<std::unique_ptr<Form>>(m_windows);
    if (window == nullptr) {
        window = std::make_unique<Form>();
        // Stored before it is connected, so a callback asking for this window gets it instead of
        // making a second.
        std::get<std::function<void(Form&)>>(m_connect)(*window);
    }
    return window.get();
}

TCheckForm* TeacherDesk::Check() { return Window<TCheckForm>(); }

TRecordsForm* TeacherDesk::Records() { return Window<TRecordsForm>(); }

TDrillForm* TeacherDesk::Drill() { return Window<TDrillForm>(); }

TClassForm* TeacherDesk::Class() { return Window<TClassForm>(); }

TPracticeForm* TeacherDesk::Practice() { return Window<TPracticeForm>(); }
