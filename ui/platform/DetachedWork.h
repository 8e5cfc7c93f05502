#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>

#include <cstddef>
#include <exception>
#include <functional>

// Work that may touch the class folder, off the GUI thread and never waited for: a share that
// stalls holds a thread in a system call for as long as it stalls, and nothing can take it back.
// So the work runs through QtConcurrent on a thread pool of its own, and the window may let go of it
// at any moment (中止, a window closed, the program ended): the future is cancelled, what it comes to
// is never seen, and the thread runs on to its end, or until the process ends. Qt's global pool
// waits for its threads when the program ends and would hang with them; this pool is never
// destroyed, so never waited for, and EndWithoutWaiting ends the process past what it still runs.
//
// One task: made with its work, it starts at once; its progress and its end come back to the GUI
// thread through its QFuture, and `done` runs there with what the work threw (nothing when it went
// well), unless the task was let go of or destroyed first.
class DetachedWork : public QObject {
    Q_OBJECT

public:
    // What the work sees of the window, through its QPromise: whether it has been let go of (so that
    // it may stop early), and where to say how far it has come (0 to 1000, the progress dialog's
    // steps).
    class Control {
    public:
        bool LetGo() const { return m_promise.isCanceled(); }
        void SetProgress(int steps) { m_promise.setProgressValue(steps); }

    private:
        friend class DetachedWork;
        explicit Control(QPromise<void>& promise)
            : m_promise(promise)
        {
        }
        QPromise<void>& m_promise;
    };

    DetachedWork(QObject* parent, std::function<void(Control&)> work, std::function<void(std::exception_ptr)> done);
    ~DetachedWork() override; // lets go

    // From now on `done` never runs; the work is told.
    void LetGo();
    // Neither done nor let go of.
    bool Running() const { return !m_over; }
    int Progress() const { return m_future.progressValue(); }

    // How many tasks are still at work in the process, let go of or not.
    static std::size_t StillRunning();

private:
    QFuture<void> m_future;
    QFutureWatcher<void>* m_watcher;
    std::function<void(std::exception_ptr)> m_done;
    bool m_over = false; // done, or let go of
};

// Ends the process with `code`, without waiting for detached work still running past a second's
// grace (it would go on using what the process tears down): when every thread has ended by then,
// returns, and the caller ends the program the usual way. Standard output and error are flushed
// first.
void EndWithoutWaiting(int code);
