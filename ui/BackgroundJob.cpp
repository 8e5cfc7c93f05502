/*
 * Start launches a thread that reports through atomics in a shared State, and a timer on the GUI
 * thread polls them to drive the dialog and notice the end. The worker touches no widget. Both a
 * finished job and a replaced one are torn down by Stop.
 */
#include "ui/BackgroundJob.h"

#include "ui/Dialogs.h"

#include <QElapsedTimer>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>

BackgroundJob::BackgroundJob(QWidget* window)
    : QObject(window)
    , m_window(window)
    , m_poll(new QTimer(this))
{
    m_poll->setInterval(50);
    connect(m_poll, &QTimer::timeout, this, &BackgroundJob::Poll);
}

BackgroundJob::~BackgroundJob() { Stop(); }

// Blocks until the work returns, so the work has to heed the false that its progress callback
// answers.
void BackgroundJob::Stop()
{
    m_poll->stop();
    if (m_state)
        m_state->cancelled = true;
    if (m_thread.joinable())
        m_thread.join();
    m_state.reset();
    m_finished = nullptr;
    delete m_dialog;
    m_dialog = nullptr;
}

void BackgroundJob::Start(
    const QString& label, std::function<void(const Progress&)> work, std::function<void()> finished)
{
    Stop();
    auto state = std::make_shared<State>();
    m_state = state;
    m_finished = std::move(finished);
    m_started.start();
    m_dialog = new QProgressDialog(label, QStringLiteral("中止"), 0, 1000, m_window);
    MakeModalAboveAll(m_dialog);
    m_dialog->setMinimumDuration(kMomentMs);
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    m_dialog->reset(); // hidden until the moment has passed
    connect(m_dialog, &QProgressDialog::canceled, this, [state] { state->cancelled = true; });
    m_thread = std::thread([state, work = std::move(work)] {
        work([&state](std::uint64_t done, std::uint64_t total) {
            state->progress = done;
            state->total = total;
            return !state->cancelled;
        });
        state->done = true;
    });
    m_poll->start();
}

void BackgroundJob::Poll()
{
    if (!m_state)
        return;
    if (m_state->done) {
        // Read before Stop, which sets the flag itself and drops the state; the callback is moved
        // out because Stop clears it.
        const bool cancelled = m_state->cancelled;
        auto finished = std::move(m_finished);
        Stop();
        if (!cancelled && finished)
            finished();
        return;
    }
    // Keeps the dialog that cancelling hid from being shown again below.
    if (m_state->cancelled)
        return;
    if (m_started.elapsed() >= kMomentMs && !m_dialog->isVisible())
        m_dialog->show();
    const std::uint64_t total = m_state->total;
    // Progress and total are stored separately, hence the clamp; 3 of 8 gives 375.
    if (total > 0)
        m_dialog->setValue(static_cast<int>(1000 * std::min<std::uint64_t>(m_state->progress, total) / total));
}
