#pragma once

#include <QObject>

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>

// Work that may touch the class folder, off the GUI thread and never waited for: a share that
// stalls holds a thread in a system call for as long as it stalls, and nothing can take it back.
// So the work runs on a thread of its own, which the window may let go of at any moment (中止, a
// window closed, the program ended): what it comes to is then never seen, and the thread runs on
// to its end, or until the process ends. Qt's thread pool waits for its threads when the program
// ends and would hang with them; these threads are detached, and EndWithoutWaiting ends the
// process past any that still run.
//
// One task: made with its work, it starts at once; `done` runs on the GUI thread with what the work
// threw (nothing when it went well), unless the task was let go of or destroyed first.
class DetachedWork : public QObject {
    Q_OBJECT

public:
    // What the work sees of the window: whether it has been let go of (so that it may stop early),
    // and where to say how far it has come (0 to 1000, the progress dialog's steps).
    class Control {
    public:
        bool LetGo() const { return m_letGo; }
        void SetProgress(int steps) { m_progress = steps; }

    private:
        friend class DetachedWork;
        std::atomic<bool> m_letGo = false;
        std::atomic<int> m_progress = 0;
    };

    DetachedWork(QObject* parent, std::function<void(Control&)> work, std::function<void(std::exception_ptr)> done);
    ~DetachedWork() override; // lets go

    // From now on `done` never runs; the work is told.
    void LetGo();
    // Neither done nor let go of.
    bool Running() const;
    int Progress() const;

    // How many detached threads are still at work in the process, let go of or not.
    static std::size_t StillRunning();

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

// Ends the process with `code`, without waiting for detached work still running past a second's
// grace (it would go on using what the process tears down): when every thread has ended by then,
// returns, and the caller ends the program the usual way. Standard output and error are flushed
// first.
void EndWithoutWaiting(int code);
