#include "ui/platform/DetachedWork.h"

#include <QThreadPool>
#include <QUnhandledException>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<std::size_t> g_running = 0;

// Counts a task from its making until its work, run or cancelled before it ran, is gone.
struct Counted {
    Counted() { ++g_running; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    ~Counted() { --g_running; }
};

// Never destroyed, so never waited for. A stalled task holds its thread: the others never queue
// behind it.
QThreadPool* Pool()
{
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(256);
        return made;
    }();
    return pool;
}

} // namespace

DetachedWork::DetachedWork(
    QObject* parent, std::function<void(Control&)> work, std::function<void(std::exception_ptr)> done)
    : QObject(parent)
    , m_watcher(new QFutureWatcher<void>(this))
    , m_done(std::move(done))
{
    connect(m_watcher, &QFutureWatcherBase::finished, this, [this] {
        if (m_over)
            return;
        m_over = true;
        std::exception_ptr error;
        try {
            m_future.waitForFinished(); // over: throws what the work threw
        } catch (const QUnhandledException& e) {
            error = e.exception();
        } catch (...) {
            error = std::current_exception();
        }
        if (const auto done = std::move(m_done))
            done(error);
    });
    // Its captures go with the task, on the pool's thread, not the GUI's.
    m_future = QtConcurrent::run(
        Pool(), [work = std::move(work), counted = std::make_shared<Counted>()](QPromise<void>& promise) {
            promise.setProgressRange(0, 1000);
            Control control(promise);
            work(control);
        });
    m_watcher->setFuture(m_future);
}

DetachedWork::~DetachedWork() { LetGo(); }

void DetachedWork::LetGo()
{
    if (m_over)
        return;
    m_over = true;
    m_done = nullptr;
    m_watcher->disconnect(this);
    m_future.cancel();
}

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
