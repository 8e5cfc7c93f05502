#pragma once

// What every window test starts from: the windows made afresh over an empty program folder of
// its own, on a platform whose clock and date the test sets, with message boxes recorded; and
// all of it undone afterwards, test hooks included.
#include "engine/QuizState.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPlatform.h"
#include "ui/DesktopOpen.h"
#include "ui/Dialogs.h"
#include "ui/main.h"

#include <QTest>

#include <memory>
#include <vector>

class WindowsFixture {
protected:
    std::unique_ptr<TempDir> m_dir;
    std::unique_ptr<TestPlatform> m_platform;
    std::unique_ptr<ScopedPlatform> m_scoped;
    std::vector<TestHooks::Message> m_messages;

    QString Folder() const { return QString::fromStdString(m_dir->Path()); }
    void WriteFile(const std::string& name, const std::string& bytes) { WriteBytes(m_dir->File(name), bytes); }
    void Open()
    {
        Mainform->show();
        QVERIFY(QTest::qWaitForWindowExposed(Mainform));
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
        TestHooks::RecordMessages(nullptr);
        TestHooks::AnswerFileDialogs(nullptr);
        TestHooks::AnswerSaveDialogs(nullptr);
        TestHooks::AnswerQuestions(nullptr);
        TestHooks::CatchOpenedDocuments(nullptr);
        m_scoped.reset();
        m_platform.reset();
        m_dir.reset();
    }
};
