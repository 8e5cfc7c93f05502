#include "ui/pupil/PracticeMaker.h"

#include "engine/base/FileIo.h"
#include "engine/base/Folders.h"
#include "engine/quiz/Results.h"
#include "engine/records/Records.h"
#include "settings/PracticeSettings.h"
#include "ui/platform/DetachedWork.h"

#include <QMetaObject>

#include <cerrno>

PracticeMaker::Made MakePupilPractice(const PracticeMaker::Order& order, RecordsCache* cache)
{
    PracticeMaker::Made made;
    made.order = order;
    try {
        // A share that is not there reads as a class without a practice file: say it is not there.
        if (!order.classFolder.empty() && !IsFolder(order.classFolder)) {
            made.error = "クラスのフォルダー " + order.classFolder + " が見つかりません";
            return made;
        }
        PracticeRead read = LoadPracticeSetup(order.classFolder);
        made.offered = read.InForce();
        if (!made.offered || (!order.classFolder.empty() && order.pupil.empty()))
            return made;
        if (!read.error.empty()) {
            made.error = (order.classFolder.empty() ? "" : ClassPracticePath(order.classFolder) + "：") + read.error;
            return made;
        }
        const std::string folder = WhereRunResultsGo(order.classFolder, order.pupil);
        try {
            made.practice = PracticeOfFolder(folder, read.setup, order.today, cache);
        } catch (const IoError& e) {
            if (e.Errno() != ENOENT)
                throw;
            made.practice = MakePractice({}, read.setup, order.today); // no runs yet
        }
        made.made = true;
    } catch (const IoError& e) {
        made.error = WhereRunResultsGo(order.classFolder, order.pupil) + "：" + UnreadableFolderText(e.Errno());
    } catch (const std::exception& e) {
        made.error = e.what();
    } catch (...) {
        // Nothing may cross back into the GUI thread's event loop.
        made.error = "練習を作れませんでした";
    }
    return made;
}

PracticeMaker::PracticeMaker(QObject* parent)
    : QObject(parent)
    , m_cache(std::make_shared<RecordsCache>())
{
}

PracticeMaker::~PracticeMaker() = default;

void PracticeMaker::Make(const Order& order)
{
    m_wanted = order;
    m_latest.reset();
    if (Making()) {
        m_again = true;
        return;
    }
    Launch();
}

bool PracticeMaker::Making() const { return m_work != nullptr || m_posted; }

void PracticeMaker::Launch()
{
    m_again = false;
    // Without a class whose settings offer no practice there is nothing to read elsewhere: no thread
    // for it (a pupil's window at every start). The answer still comes from the event loop.
    if (m_wanted.classFolder.empty() && !SettingsOfferPractice()) {
        Made none;
        none.order = m_wanted;
        m_posted = true;
        QMetaObject::invokeMethod(
            this,
            [this, none = std::move(none)]() mutable {
                m_posted = false;
                Done(std::move(none));
            },
            Qt::QueuedConnection);
        return;
    }
    auto made = std::make_shared<Made>();
    m_work = new DetachedWork(
        this,
        [made, order = m_wanted, cache = m_cache](
            DetachedWork::Control&) { *made = MakePupilPractice(order, cache.get()); },
        [this, made](std::exception_ptr) {
            m_work->deleteLater();
            m_work = nullptr;
            Done(std::move(*made));
        });
}

void PracticeMaker::Done(Made made)
{
    if (m_again) {
        Launch();
        return;
    }
    m_latest = std::make_unique<const Made>(std::move(made));
    emit finished();
}
