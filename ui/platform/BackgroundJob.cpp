#include "ui/platform/BackgroundJob.h"

#include "ui/platform/Dialogs.h"
#include "ui/platform/GuiPlatform.h"

#include <QFutureWatcher>
#include <QProgressDialog>
#include <QPromise>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>

QProgressDialog* MakeProgressDialog(QWidget* parent, const QString& label, const QString& cancel)
{
    auto* dialog = new QProgressDialog(label, cancel, 0, kProgressSteps, parent);
    MakeModalAboveAll(dialog);
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    dialog->reset(); // stops the timer that would show it after Qt's own four seconds
    return dialog;
}

int ProgressSteps(std::uint64_t done, std::uint64_t total)
{
    if (total == 0)
        return 0;
    return static_cast<int>(kProgressSteps * static_cast<double>(std::min(done, total)) / static_cast<double>(total));
}

BackgroundJob::BackgroundJob(QWidget* window)
    : QObject(window)
    , m_window(window)
{
}

BackgroundJob::~BackgroundJob() { Stop(); }

void BackgroundJob::Stop()
{
    m_finished = nullptr;
    if (m_watcher != nullptr) {
        m_watcher->cancel();
        try {
            m_watcher->waitForFinished();
        } catch (...) {
            // What a cancelled job threw is nobody's business any more.
        }
        // Its finishing notice, if posted already, goes with it.
        delete m_watcher;
        m_watcher = nullptr;
    }
    delete m_dialog;
    m_dialog = nullptr;
}

void BackgroundJob::Start(
    const QString& label, std::function<void(const Progress&)> work, std::function<void()> finished)
{
    Stop();
    m_finished = std::move(finished);
    m_dialog = MakeProgressDialog(m_window, label, QStringLiteral("中止"));
    m_dialog->setMinimumDuration(kMomentMs);
    m_watcher = new QFutureWatcher<void>(this);
    // Connected before the work starts, so that no notice is missed.
    connect(m_watcher, &QFutureWatcherBase::progressValueChanged, m_dialog, &QProgressDialog::setValue);
    connect(m_watcher, &QFutureWatcherBase::finished, this, &BackgroundJob::Finish);
    connect(m_dialog, &QProgressDialog::canceled, m_watcher, &QFutureWatcherBase::cancel);
    m_watcher->setFuture(QtConcurrent::run([work = std::move(work)](QPromise<void>& promise) {
        promise.setProgressRange(0, kProgressSteps);
        work([&promise](std::uint64_t done, std::uint64_t total) {
            promise.setProgressValue(ProgressSteps(done, total));
            return !promise.isCanceled();
        });
    }));
    m_dialog->setValue(0); // the moment starts now; the dialog shows once it has passed
}

void BackgroundJob::Finish()
{
    QFuture<void> future = m_watcher->future();
    // This may run inside the dialog's own setValue, which lets events through: both go later.
    m_watcher->deleteLater();
    m_watcher = nullptr;
    m_dialog->hide();
    m_dialog->deleteLater();
    m_dialog = nullptr;
    const std::function<void()> finished = std::move(m_finished);
    m_finished = nullptr;
    bool done = false;
    Guarded(m_window, [&future, &finished, &done] {
        try {
            // Finished already, this only passes on what the work threw. Qt counts work that threw as
            // cancelled too, so the exception goes first.
            future.waitForFinished();
        } catch (const QUnhandledException& e) {
            if (e.exception())
                std::rethrow_exception(e.exception());
            throw;
        }
        if (!future.isCanceled() && finished)
            finished();
        done = true;
    });
    if (!done)
        emit failed();
}
