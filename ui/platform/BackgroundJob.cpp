#include "ui/platform/BackgroundJob.h"

#include "ui/platform/Dialogs.h"
#include "ui/platform/GuiPlatform.h"

#include "ui/platform/DetachedWork.h"

#include <QProgressDialog>
#include <QTimer>
#include <QWidget>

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
    , m_progress(new QTimer(this))
{
    m_progress->setInterval(50);
    connect(m_progress, &QTimer::timeout, this, [this] {
        if (m_work != nullptr && m_dialog != nullptr)
            m_dialog->setValue(m_work->Progress());
    });
}

BackgroundJob::~BackgroundJob() { Stop(); }

void BackgroundJob::Stop()
{
    m_finished = nullptr;
    m_progress->stop();
    // Let go of, not waited for: it may be stuck on a share. It stops at its next progress report.
    delete m_work;
    m_work = nullptr;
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
    connect(m_dialog, &QProgressDialog::canceled, this, [this] {
        // Whatever the dialog's own cancel did, the window goes on without the work.
        QProgressDialog* dialog = m_dialog;
        m_dialog = nullptr;
        Stop();
        if (dialog != nullptr) {
            dialog->hide();
            dialog->deleteLater();
        }
    });
    m_work = new DetachedWork(
        this,
        [work = std::move(work)](DetachedWork::Control& control) {
            work([&control](std::uint64_t done, std::uint64_t total) {
                control.SetProgress(ProgressSteps(done, total));
                return !control.LetGo();
            });
        },
        [this](std::exception_ptr error) { Finish(error); });
    m_progress->start();
    m_dialog->setValue(0); // the moment starts now; the dialog shows once it has passed
}

void BackgroundJob::Finish(std::exception_ptr error)
{
    m_progress->stop();
    // This may run inside the dialog's own setValue, which lets events through: both go later.
    m_work->deleteLater();
    m_work = nullptr;
    m_dialog->hide();
    m_dialog->deleteLater();
    m_dialog = nullptr;
    const std::function<void()> finished = std::move(m_finished);
    m_finished = nullptr;
    bool done = false;
    Guarded(m_window, [&error, &finished, &done] {
        if (error)
            std::rethrow_exception(error);
        if (finished)
            finished();
        done = true;
    });
    if (!done)
        emit failed();
}
