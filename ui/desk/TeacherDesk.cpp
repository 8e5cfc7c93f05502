#include "ui/desk/TeacherDesk.h"

#include "engine/quiz/QuizState.h"
#include "ui/desk/CheckF.h"
#include "ui/desk/ClassF.h"
#include "ui/desk/DrillF.h"
#include "ui/desk/RecordsF.h"

#include <type_traits>

TeacherDesk::TeacherDesk() = default;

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
        window->ApplyNotation(user.kanji);
        if constexpr (std::is_same_v<Form, TRecordsForm> || std::is_same_v<Form, TDrillForm>)
            connect(window.get(), &Form::problemFileMade, this, &TeacherDesk::problemFileMade);
        if constexpr (std::is_same_v<Form, TClassForm>)
            connect(window.get(), &TClassForm::classSaved, this, &TeacherDesk::classSaved);
        if constexpr (std::is_same_v<Form, TRecordsForm>)
            connect(window.get(), &TRecordsForm::drillRequested, this, &TeacherDesk::drillRequested);
    }
    return window.get();
}

TCheckForm* TeacherDesk::Check() { return Window<TCheckForm>(); }

TRecordsForm* TeacherDesk::Records() { return Window<TRecordsForm>(); }

TDrillForm* TeacherDesk::Drill() { return Window<TDrillForm>(); }

TClassForm* TeacherDesk::Class() { return Window<TClassForm>(); }

void TeacherDesk::ApplyNotation(bool kanji)
{
    ForEachWindow([kanji](auto& window) {
        if (window != nullptr)
            window->ApplyNotation(kanji);
    });
}
