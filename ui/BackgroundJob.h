#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

class QProgressDialog;
class QTimer;
class QWidget;

// Runs a long read on a thread of its own, so that the window keeps painting, and shows a progress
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

    // `work` runs on the job's thread; `finished` runs on the GUI thread afterwards, unless the job
    // was cancelled or replaced.
    void Start(const QString& label, std::function<void(const Progress&)> work, std::function<void()> finished);
    bool Running() const { return m_thread.joinable(); }

private:
    void Stop();
    void Poll();

    QWidget* m_window;
    std::thread m_thread;
    // Shared with the thread, which may outlive a cancelled job's dialog but never this object.
    struct State {
        std::atomic<bool> cancelled { false };
        std::atomic<bool> done { false };
        std::atomic<std::uint64_t> progress { 0 };
        std::atomic<std::uint64_t> total { 0 };
    };
    std::shared_ptr<State> m_state;
    std::function<void()> m_finished;
    QTimer* m_poll = nullptr;
    QProgressDialog* m_dialog = nullptr;
    QElapsedTimer m_started;
};
