#pragma once

#include "engine/base/Mounts.h"
#include "engine/records/ClassRecords.h"
#include "engine/records/ClassSheet.h"
#include "engine/records/FluencySheet.h"
#include "engine/records/Period.h"
#include "engine/records/Records.h"
#include "engine/records/ReportSource.h"
#include "ui/handon/HandOn.h"

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class BackgroundJob;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTreeWidget;
class QWidget;

// The class in the records window: a row of figures for each pupil over a period (this week, this
// month, all, or the days chosen), read in the window's job, and what the pupils chosen come to.
// The window lays its controls out and shows, for one pupil chosen, that pupil's history, for
// several the class grid.
class ClassView : public QObject {
    Q_OBJECT

public:
    // The entries of PeriodBox, in order.
    enum PeriodEntry { ThisWeek, ThisMonth, AllRuns, ChosenDays };

    // Makes its controls in `window`; reads in `job`, through `cache`.
    ClassView(QWidget* window, BackgroundJob& job, std::shared_ptr<RecordsCache> cache);

    QWidget* PeriodBar; // the period's controls in a row
    QLabel* PeriodLabel; // "期間(&D):"
    QComboBox* PeriodBox;
    QDateEdit* FromDate;
    QDateEdit* ToDate;
    QTreeWidget* PupilList;
    // What the class folder itself calls for, above the rows: a mount known to lose files, a
    // conflict copy of the class list, runs still waiting on this machine. Hidden when nothing does.
    QLabel* ClassNote;
    QPushButton* MergeButton; // "両方の名簿の名前を使う(&B)...": a conflict copy of the list was found

    // Sends the runs that wait on this machine for the class folder, then reads the folder's files
    // afresh, then figures the rows; the list is empty until then.
    void Read();
    // Lets go of the class read: the window shows no class.
    void Forget();
    void SetShown(bool shown);

    // The rows are there: the class's files were read and figured.
    bool Figured() const { return m_sheet != nullptr; }
    // The pupils selected, as indices into the pupils of the class read.
    std::vector<std::size_t> SelectedPupils() const;
    // A pupil's runs in the period, newest first, and that period.
    std::vector<RunPtr> RunsOf(std::size_t pupil) const;
    const Period& FiguredPeriod() const { return m_sheet->period; }
    // Every run of a pupil, newest first: what the practice's fluency is figured from.
    const std::vector<RunPtr>& AllRunsOf(std::size_t pupil) const;
    // What the records say of each pupil's practice, where the class offers one; none otherwise.
    const FluencySheet* Fluency() const { return m_fluency.get(); }
    // How many of the pupils selected missed each fact or were slow on it; none for one pupil.
    const std::map<Fact, ClassFactCell>& Cells() const { return m_cells; }
    // Why the class list could not be read, as the summary starts with it; empty when it was, or when
    // the class folder could not be reached at all (the summary says so).
    QString ListNote() const;
    // The class folder could not be reached at the last read: no rows, and the summary says so.
    bool Unreached() const;
    // The pupils selected at a glance, for several or none.
    QString SummaryText() const;
    // The pupils selected over the period (a report of the class when there are several), with their
    // rows as the list shows them.
    ReportSource ChosenReport() const;
    ReportFigures ChosenFigures() const;

signals:
    // A read or a figuring of the rows is starting, with what it does.
    void busy(const QString& what);
    // The rows were figured, or the pupils selected changed.
    void pupilsChanged();
    // The teacher asks to take the names of the class list's conflict copies into it.
    void mergeRequested();

private:
    // What a read found of the class folder besides the records.
    struct FolderState {
        std::map<std::string, std::size_t> waiting; // runs waiting on this machine, by pupil
        std::size_t waitingTotal = 0;
        std::optional<LosingMount> losing;
        std::vector<std::string> conflicts; // the class list's conflict copies
    };

    void Figure();
    void ShowFolderState();
    void FillPupils();
    void PupilsSelected();
    void PeriodChanged();
    void ShowPeriodDates();
    Period ChosenPeriod() const;

    BackgroundJob& m_job;
    std::shared_ptr<RecordsCache> m_cache;
    std::shared_ptr<const ClassSheet> m_sheet; // the class as read last, with its rows
    std::shared_ptr<const FluencySheet> m_fluency; // of the same read; none without a practice offered
    FolderState m_folder; // and what it found besides
    std::map<Fact, ClassFactCell> m_cells; // of the pupils selected
    std::set<std::pair<std::string, bool>> m_chosen; // the pupils selected, kept across reads
    bool m_shown = false;
    bool m_reading = false; // a read of the class's files has not finished
    bool m_datesSet = false;
};
