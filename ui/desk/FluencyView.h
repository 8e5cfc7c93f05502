#pragma once

#include "engine/records/FluencySheet.h"

#include <QString>
#include <QWidget>

#include <cstddef>
#include <vector>

class FactGrid;
class QLabel;

// The pupils' own practice in the records window: for one pupil, each fact of the set as their
// records stand (not yet, learning, known since a day), their fluency score with its change since
// the week before, its weeks and the days facts became known; for several, how many of them know
// each fact.
class FluencyView : public QWidget {
    Q_OBJECT

public:
    explicit FluencyView(QWidget* parent);

    QLabel* ScoreLabel; // the score and the counts, or why there is nothing to show
    FactGrid* AdditionMatrix;
    FactGrid* SubtractionMatrix;
    QLabel* WeeksLabel; // the score week by week
    QLabel* KnownLabel; // the days facts became known, latest first
    QLabel* MatrixLegend;

    // One pupil: `runs` (every run of theirs) for the weeks' scores.
    void ShowPupil(const PupilFluency& pupil, const std::vector<RunPtr>& runs, const PracticeSetup& setup, Day asOf);
    // The pupils chosen, indices into the sheet's.
    void ShowClass(const FluencySheet& sheet, const std::vector<std::size_t>& chosen);
    // Nothing to show, and why.
    void Clear(const QString& why);

private:
    // The matrices' words for assistive tools: what each holds, told without colour.
    void Describe(const std::vector<FactProgress>& facts);
};
