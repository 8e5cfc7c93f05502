#pragma once

#include "engine/records/Period.h"
#include "engine/records/Practice.h"

#include <QObject>

#include <memory>
#include <string>

class DetachedWork;
class RecordsCache;

// A pupil's own practice, made before it is asked for: when the pupil is known (a name picked, the
// program started without a class) and after each run, off the GUI thread, so that Start finds it
// ready even with hundreds of runs on a share that answers slowly. It also tells whether the
// teacher offers the practice at all, which takes reading the class's file on the share too.
//
// One practice is made at a time, through one records cache (which serves one thread at a time): a
// practice asked for while another is being made is made once that one is done, and only the one
// asked for last counts. The work is never waited for: a share that stalls holds its thread, not
// the window or the program's end (DetachedWork).
class PracticeMaker : public QObject {
    Q_OBJECT

public:
    // Whose practice, and on which day.
    struct Order {
        std::string classFolder; // empty: no class
        std::string pupil; // with a class, empty: nobody yet, so only whether it is offered
        Day today;
        bool operator==(const Order&) const = default;
    };
    struct Made {
        Order order;
        bool offered = false; // the teacher offers the practice (PracticeRead::InForce)
        bool made = false; // the practice is there: offered, and a pupil to make it for
        Practice practice;
        // Why it could not be made: what could not be read, in plain Japanese, for the log.
        std::string error;
    };

    explicit PracticeMaker(QObject* parent);
    ~PracticeMaker() override; // lets go of the work under way

    // Makes the practice of the order (or only looks whether it is offered), off the GUI thread.
    void Make(const Order& order);
    // A practice is being made, or waits to be.
    bool Making() const;
    // What the order asked for last came to; nothing while it is being made.
    const Made* Latest() const { return m_latest.get(); }

signals:
    // What the order asked for last came to is there (Latest()).
    void finished();

private:
    void Launch();
    void Done(Made made);

    std::shared_ptr<RecordsCache> m_cache;
    DetachedWork* m_work = nullptr;
    bool m_posted = false; // an answer with no work to do, on its way through the event loop
    Order m_wanted;
    bool m_again = false; // asked for while another was being made
    std::unique_ptr<const Made> m_latest;
};

// What one order comes to, on the thread it runs on: the setup read (LoadPracticeSetup), then the
// pupil's results folder (WhereRunResultsGo). A pupil with no folder yet has no runs, and gets a
// first practice; a class folder that is not there, a setup that cannot be read or a folder that
// cannot be listed is an error.
PracticeMaker::Made MakePupilPractice(const PracticeMaker::Order& order, RecordsCache* cache);
