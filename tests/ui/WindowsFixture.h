#pragma once

// What every window test starts from: the windows made afresh over an empty program folder of
// its own, on a platform whose clock and date the test sets, with message boxes recorded; and
// all of it undone afterwards, test hooks included.
#include "engine/base/Cp932.h"
#include "engine/quiz/QuizState.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPlatform.h"
#include "ui/app/Windows.h"
#include "ui/main.h"
#include "ui/platform/DesktopOpen.h"
#include "ui/platform/DetachedWork.h"
#include "ui/platform/Dialogs.h"
#include "ui/platform/GuiPlatform.h"
#include "ui/platform/JapaneseTexts.h"
#include "ui/pupil/NamePicker.h"

#include <QApplication>
#include <QPointer>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A results file of the rows given as "3+4 ○ 2.5", in code page 932 with CR LF.
inline std::string ResultsFile(const QStringList& rows)
{
    std::string utf8 = "回数,問題,答え,結果,時間\r\n";
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList parts = rows[i].split(' ');
        const QString problem = parts[0];
        const int op = problem.indexOf(QRegularExpression("[+-]"));
        const int left = problem.left(op).toInt();
        const int right = problem.mid(op + 1).toInt();
        const int answer = problem[op] == '+' ? left + right : left - right;
        utf8 += QStringLiteral("%1,%2,%3,%4,%5\r\n")
                    .arg(i + 1)
                    .arg(problem)
                    .arg(answer)
                    .arg(parts[1], parts[2])
                    .toStdString();
    }
    return Utf8ToCp932(utf8).value();
}

// Every progress dialog that shows while it lives, as the user sees one appear; `onShow` may answer
// each as it appears.
class ProgressDialogWatch : public QObject {
public:
    explicit ProgressDialogWatch(std::function<void(QProgressDialog*)> onShow = {})
        : m_onShow(std::move(onShow))
    {
        qApp->installEventFilter(this);
    }
    ~ProgressDialogWatch() override { qApp->removeEventFilter(this); }
    int Count() const { return m_count; }
    QProgressDialog* Last() const { return m_last; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = event->type() == QEvent::Show ? qobject_cast<QProgressDialog*>(watched) : nullptr;
        if (dialog != nullptr) {
            ++m_count;
            m_last = dialog;
            if (m_onShow)
                m_onShow(dialog);
        }
        return false;
    }

private:
    std::function<void(QProgressDialog*)> m_onShow;
    int m_count = 0;
    QPointer<QProgressDialog> m_last;
};

// The test's platform with a clock that moves on by a step each time it is read: time passes while
// the program works, and the test never waits.
class TickingPlatform : public TestPlatform {
public:
    TickingPlatform(const TestPlatform& base, std::int32_t step)
        : TestPlatform(base)
        , m_step(step)
    {
    }
    std::int32_t MonotonicMs() const override { return monotonicMs + m_step * m_readings++; }

private:
    std::int32_t m_step;
    mutable std::int32_t m_readings = 0;
};

class WindowsFixture {
protected:
    std::unique_ptr<TempDir> m_dir;
    std::unique_ptr<TestPlatform> m_platform;
    std::unique_ptr<ScopedPlatform> m_scoped;
    std::vector<TestHooks::Message> m_messages;

    QString Folder() const { return QString::fromStdString(m_dir->Path()); }
    void WriteFile(const std::string& name, const std::string& bytes) { WriteBytes(m_dir->File(name), bytes); }
    // The settings file's lines that set up the class of a folder.
    static std::string ClassSettings(const std::string& folder)
    {
        return "[Class]\r\nfolder=" + *Utf8ToCp932(folder) + "\r\n";
    }
    // The window a secondary window is kept above (its transient parent), if any.
    static QWidget* OwnerOf(const QWidget* window)
    {
        QWindow* parent = window->windowHandle() != nullptr ? window->windowHandle()->transientParent() : nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (parent != nullptr && w->windowHandle() == parent)
                return w;
        }
        return nullptr;
    }
    void Open()
    {
        Mainform->show();
        QVERIFY(QTest::qWaitForWindowExposed(Mainform));
        // A class's name picker reads the class list off the GUI thread: the windows as they stand
        // once it has answered.
        if (!user.classFolder.empty())
            QTRY_VERIFY(!NamePickerWindow()->Reading());
    }

    // Saves to the folder and name the save dialog proposes, and records the proposal.
    static void SaveAsProposed(QStringList* proposals)
    {
        TestHooks::AnswerSaveDialogs([proposals](const SaveDialogSetup& setup) -> std::optional<QString> {
            *proposals << setup.directory + "/" + setup.fileName;
            return setup.directory + "/" + setup.fileName;
        });
    }

    void MakeWindows()
    {
        m_dir = std::make_unique<TempDir>();
        m_platform = std::make_unique<TestPlatform>();
        m_platform->programFolder = m_dir->Path();
        m_platform->monotonicMs = 36'000'000;
        m_scoped = std::make_unique<ScopedPlatform>(*m_platform);
        m_messages.clear();
        TestHooks::RecordMessages(&m_messages);
        ResetQuizState();
        CreateWindows();
    }

    void RemoveWindows()
    {
        DestroyWindows();
        // Work let go of still runs on the test's folder, which goes next.
        QTRY_COMPARE(DetachedWork::StillRunning(), std::size_t { 0 });
        TestHooks::RecordMessages(nullptr);
        TestHooks::AnswerFileDialogs(nullptr);
        TestHooks::AnswerSaveDialogs(nullptr);
        TestHooks::AnswerQuestions(nullptr);
        TestHooks::AnswerSaveQuestions(nullptr);
        TestHooks::AnswerSavedMessages(nullptr);
        TestHooks::CatchOpenedDocuments(nullptr);
        TestHooks::TellWindowFrames(nullptr);
        m_scoped.reset();
        m_platform.reset();
        m_dir.reset();
    }
};
