#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <exception>
#include <functional>

class DetachedWork;
class QProgressDialog;
class QTimer;
class QWidget;

// Runs a long read off the GUI thread, so that the window keeps painting, and shows a progress
// dialog with a cancel button once it takes longer than a moment. One job at a time per window: a
// new one cancels the one before. Cancelling lets go of the work at once (DetachedWork): a read
// stuck on a share that stalls is left to itself, told to stop, and never waited for.
class BackgroundJob : public QObject {
    Q_OBJECT

public:
    // Told how far the work has come; answers false once the user has cancelled.
    using Progress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

    static constexpr int kMomentMs = 400;

    explicit BackgroundJob(QWidget* window);
    ~BackgroundJob() override; // lets go of the work

    // `work` runs on a thread of its own; `finished` runs on the GUI thread afterwards, unless the
    // job was cancelled or replaced. What either throws goes to the standard error report, and
    // `finished` does not run after work that threw. Work let go of is told so by its progress
    // callback, which answers false, and should keep nothing the window would use afterwards.
    void Start(const QString& label, std::function<void(const Progress&)> work, std::function<void()> finished);
    // From Start until `finished` has run, or the job was cancelled.
    bool Running() const { return m_work != nullptr; }

signals:
    // After the error report of a job that threw: what the window shows did not come from it.
    void failed();

private:
    void Stop();
    void Finish(std::exception_ptr error);

    QWidget* m_window;
    DetachedWork* m_work = nullptr;
    QProgressDialog* m_dialog = nullptr;
    QTimer* m_progress; // shows how far the work has come
    std::function<void()> m_finished;
};

// The progress dialog of a long read, modal above every window, hidden until it is shown; its
// range is 0 to kProgressSteps. Cancelling it hides it and leaves it for its owner to delete.
constexpr int kProgressSteps = 1000;
QProgressDialog* MakeProgressDialog(QWidget* parent, const QString& label, const QString& cancel);
// How far `done` of `total` is, in steps of the dialog's range; never past the last step.
int ProgressSteps(std::uint64_t done, std::uint64_t total);
