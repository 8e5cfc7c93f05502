#include "ui/app/TeacherLockGuard.h"

#include "settings/Settings.h"
#include "ui/desk/TeacherPasswordBox.h"
#include "ui/desk/TeacherPasswordSetBox.h"
#include "ui/main.h"
#include "ui/platform/GuiPlatform.h"
#include "ui/platform/Logging.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTimer>

namespace {

bool IsInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

} // namespace

TeacherLockGuard::TeacherLockGuard(TMainform* main, std::function<bool(const QWidget*)> childsWindow)
    : m_main(main)
    , m_childsWindow(std::move(childsWindow))
    , m_lock(StoredPassword {})
    , m_timer(new QTimer(this))
{
    m_timer->setObjectName("LockTimer");
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &TeacherLockGuard::Apply);
    qApp->installEventFilter(this);
}

TeacherLockGuard::~TeacherLockGuard() { qApp->removeEventFilter(this); }

void TeacherLockGuard::Start()
{
    StoredPassword stored;
    try {
        stored = ReadTeacherPassword();
    } catch (const std::exception& e) {
        // A line that cannot be checked opens to no password: locked, as a damaged one.
        qCInfo(lcFiles).noquote() << "teacher's password not checked:" << e.what();
        stored.kind = StoredPassword::Kind::Damaged;
    }
    m_lock = TeacherLock(std::move(stored));
    Apply();
}

void TeacherLockGuard::AskToUnlock(QWidget* owner)
{
    Guarded(owner, [this, owner] { AskTeacherPassword(owner, m_lock); });
    Apply();
}

void TeacherLockGuard::LockAgain()
{
    m_lock.Lock();
    Apply();
}

void TeacherLockGuard::ChangePassword(QWidget* owner)
{
    Guarded(owner, [this, owner] { SetTeacherPassword(owner, m_lock); });
    Apply();
}

void TeacherLockGuard::Apply()
{
    const TeacherLock::State state = m_lock.GetState();
    const bool locked = m_lock.IsLocked();
    m_main->ApplyLock(state);
    if (locked && !m_locked) {
        PutAwayTeachersWindows();
    } else if (!locked && m_locked) {
        for (const QPointer<QWidget>& window : std::exchange(m_putAway, {})) {
            if (window != nullptr)
                window->show();
        }
    }
    m_locked = locked;
    if (const std::int32_t ms = m_lock.MsUntilChange(); ms >= 0)
        m_timer->start(ms);
    else
        m_timer->stop();
}

bool TeacherLockGuard::IsChildsOwn(const QWidget* window) const
{
    if (m_childsWindow(window))
        return true;
    // A warning the run gives, the long load's progress, a question of the name picker.
    const bool box = qobject_cast<const QMessageBox*>(window) != nullptr
        || qobject_cast<const QProgressDialog*>(window) != nullptr;
    return box && window->parentWidget() != nullptr && IsChildsOwn(window->parentWidget()->window());
}

void TeacherLockGuard::PutAwayTeachersWindows()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        if (!window->isVisible() || type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop
            || IsChildsOwn(window))
            continue;
        auto* dialog = qobject_cast<QDialog*>(window);
        if (dialog != nullptr && window->isModal()) {
            dialog->reject(); // a file dialog, a question, the password's setting: answered "cancel"
        } else {
            window->hide();
            m_putAway.emplace_back(window);
        }
    }
}

bool TeacherLockGuard::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (IsInput(type)) {
        m_lock.Input();
    } else if (type == QEvent::Quit && watched == qApp) {
        // The program quits (the session manager's word when a session ends, or the program's own):
        // the windows Qt closes for it close, the main window too. Dispatched here so that the quit
        // is told from a close box only while it lasts, whether it goes through or a window stays.
        m_quitting = true;
        static_cast<QObject*>(qApp)->event(event);
        m_quitting = false;
        return true;
    } else if (type == QEvent::Close && watched == m_main && !m_quitting && m_lock.IsLocked()) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
