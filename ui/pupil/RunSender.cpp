#include "ui/pupil/RunSender.h"

#include "engine/quiz/WaitingRuns.h"
#include "ui/platform/DetachedWork.h"
#include "ui/platform/GuiPlatform.h"
#include "ui/platform/Logging.h"

#include <QCoreApplication>
#include <QTimer>

#include <memory>

namespace {

void LogLeftWaiting(const SentRuns& sent)
{
    if (!sent.error.empty())
        qCInfo(lcFiles).noquote() << "runs still waiting on this machine for their class folder:" << sent.waiting
                                  << FromStd(sent.error);
}

} // namespace

RunSender::RunSender(QWidget* window)
    : QObject(window)
    , m_window(window)
{
}

void RunSender::Send(RunToSend run)
{
    const bool kept = !run.kept.empty();
    // The task's own address for its outcome, which comes back through the event loop, after this.
    auto self = std::make_shared<DetachedWork*>(nullptr);
    *self = new DetachedWork(
        this,
        [run](DetachedWork::Control&) {
            SendRun(run);
            // The class folder answers: what waited for it goes too.
            LogLeftWaiting(SendWaitingRuns(run.classFolder));
        },
        [this, self, kept](std::exception_ptr error) {
            const bool last = *self == m_last;
            if (last)
                m_last = nullptr;
            (*self)->deleteLater();
            if (error && kept) {
                try {
                    std::rethrow_exception(error);
                } catch (const std::exception& e) {
                    qCInfo(lcFiles).noquote() << "run kept on this machine for its class folder:" << e.what();
                }
            } else if (error) {
                // Kept nowhere: the run is listed all the same, and the error says why it is not saved.
                Guarded(m_window, [&error] { std::rethrow_exception(error); });
            }
            if (last)
                emit waiting(error && kept);
        });
    m_last = *self;
    QTimer::singleShot(kMomentMs, *self, [this, self] {
        if (*self == m_last)
            emit waiting(true);
    });
}

void RunSender::SendWaiting()
{
    auto self = std::make_shared<DetachedWork*>(nullptr);
    *self = new DetachedWork(
        QCoreApplication::instance(), [](DetachedWork::Control&) { LogLeftWaiting(SendWaitingRuns()); },
        [self](std::exception_ptr) { (*self)->deleteLater(); });
}
