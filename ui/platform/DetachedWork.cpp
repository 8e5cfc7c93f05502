#include "ui/platform/DetachedWork.h"

#include <QMetaObject>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<std::size_t> g_running = 0;

} // namespace

struct DetachedWork::Shared {
    Control control;
    // Held while the thread hands its outcome to the GUI thread, and while the window lets go, so
    // that nothing is ever posted to a task that has gone.
    std::mutex mutex;
    DetachedWork* task = nullptr; // null once let go of
    bool ended = false;
};

DetachedWork::DetachedWork(
    QObject* parent, std::function<void(Control&)> work, std::function<void(std::exception_ptr)> done)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
{
    m_shared->task = this;
    ++g_running;
    std::thread([shared = m_shared, work = std::move(work), done = std::move(done)]() mutable {
        std::exception_ptr error;
        try {
            work(shared->control);
        } catch (...) {
            error = std::current_exception();
        }
        {
            const std::lock_guard lock(shared->mutex);
            shared->ended = true;
            if (shared->task != nullptr) {
                // Queued to the task's own thread, the GUI's; dropped with the task if it goes first.
                QMetaObject::invokeMethod(
                    shared->task,
                    [shared, done = std::move(done), error] {
                        if (shared->task != nullptr && done) {
                            shared->task = nullptr;
                            done(error);
                        }
                    },
                    Qt::QueuedConnection);
            }
        }
        // Its captures go on this thread, not the GUI's.
        work = nullptr;
        --g_running;
    }).detach();
}

DetachedWork::~DetachedWork() { LetGo(); }

void DetachedWork::LetGo()
{
    m_shared->control.m_letGo = true;
    const std::lock_guard lock(m_shared->mutex);
    m_shared->task = nullptr;
}

bool DetachedWork::Running() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->task != nullptr;
}

int DetachedWork::Progress() const { return m_shared->control.m_progress; }

std::size_t DetachedWork::StillRunning() { return g_running; }

void EndWithoutWaiting(int code)
{
    // A moment's grace, so that a run on its way to a share that answers gets there now rather than
    // at the next start.
    for (int i = 0; i < 100 && g_running > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (g_running == 0)
        return;
    std::fflush(nullptr);
    ::_exit(code);
}
