#pragma once

#include "engine/quiz/Results.h"

#include <QObject>

class DetachedWork;
class QWidget;

// Puts a class's runs into their pupils' folders off the GUI thread: each run as it ends, and the
// runs kept on this machine while the class folder could not be reached, after it and at start-up.
// Says when the run that has just ended waits on this machine (the share refused it, or has not
// answered within a moment), and when it is in the pupil's folder after all. A run that could be
// kept nowhere, neither here nor there, gets the designed error report.
class RunSender : public QObject {
    Q_OBJECT

public:
    // A run not in its folder by then waits, as far as the pupil is told.
    static constexpr int kMomentMs = 2000;

    // The error report goes above `window`.
    explicit RunSender(QWidget* window);

    // Sends the run that has just ended; the runs that wait for its class go after it.
    void Send(RunToSend run);
    // Sends every run waiting on this machine, of every class.
    static void SendWaiting();

signals:
    // The run sent last waits on this machine (true), or is in its pupil's folder now (false).
    void waiting(bool waits);

private:
    QWidget* m_window;
    DetachedWork* m_last = nullptr; // the send of the run that ended last, until it is done
};
