#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

template <typename T> class QFutureWatcher;
class QProgressDialog;
class QWidget;

// Runs a long read off the GUI thread, so that the window keeps painting, and shows a progress
// dialog with a cancel button once it takes longer than a moment. One job at a time per window: a
// new one cancels the one before.
class BackgroundJob : public QObject {
    Q_OBJECT

public:
    // Told how far the work has come; answers false once the user has cancelled.
    using Progress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

    static constexpr int kMomentMs = 400;

    explicit BackgroundJob(QWidget* window);
    ~BackgroundJob() override; // cancels the work and waits for it

    // `work` runs on a thread of Qt's pool; `finished` runs on the GUI thread afterwards, unless the
    // job was cancelled or replaced. What either throws goes to the standard error report, and
    // `finished` does not run after work that threw.
    void Start(const QString& label, std::function<void(const Progress&)> work, std::function<void()> finished);
    // From Start until `finished` has run, or the job was cancelled and its work has stopped.
    bool Running() const { return m_watcher != nullptr; }

signals:
    // After the error report of a job that threw: what the window shows did not come from it.
    void failed();

private:
    void Stop();
    void Finish();

    QWidget* m_window;
    QFutureWatcher<void>* m_watcher = nullptr;
    QProgressDialog* m_dialog = nullptr;
    std::function<void()> m_finished;
};

// The progress dialog of a long read, modal above every window, hidden until it is shown; its
// range is 0 to kProgressSteps. Cancelling it hides it and leaves it for its owner to delete.
constexpr int kProgressSteps = 1000;
QProgressDialog* MakeProgressDialog(QWidget* parent, const QString& label, const QString& cancel);
// How far `done` of `total` is, in steps of the dialog's range; never past the last step.
int ProgressSteps(std::uint64_t done, std::uint64_t total);
