/*
 * Puts up a dialog that makes a set of addition and subtraction problems from a few settings and
 * saves it as a problem file. Plan turns the controls into a DrillPlan, and both Count and
 * SaveButtonClick hand that plan to MakeDrill, so the number shown and the facts passed on for
 * saving follow the same rule. Count runs at the end of the constructor and after a change to a
 * setting that affects the problems, and keeps the save button disabled while there are none.
 * After a save, problemFileMade passes the path on and the dialog closes.
 */
#include "ui/desk/DrillF.h"

#include "engine/formats/DrillFile.h"
#include "engine/records/DeskWords.h"
#include "ui/desk/SaveDrill.h"
#include "ui/platform/GuiPlatform.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Numbers past 20 would make more than the 500 problems that Start reads.
constexpr int kLargestNumber = 20;

} // namespace

TDrillForm::TDrillForm()
{
    setObjectName("DrillForm");
    setFont(ProgramFont(12));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QString::fromUtf8(kProblemFileWord) + QStringLiteral("を作る"));

    AdditionBox = new QCheckBox(QString::fromUtf8(kAdditionWord) + QStringLiteral("(&A)"), this);
    AdditionBox->setObjectName("AdditionBox");
    AdditionBox->setChecked(true);
    SubtractionBox = new QCheckBox(QString::fromUtf8(kSubtractionWord) + QStringLiteral("(&S)"), this);
    SubtractionBox->setObjectName("SubtractionBox");
    // The value is set before the signal is connected: Count reads boxes and a label that have not
    // been made yet when the first spin box is.
    auto spin = [this](const char* name, int low, int high, int value) {
        auto* box = new QSpinBox(this);
        box->setObjectName(name);
        box->setRange(low, high);
        box->setValue(value);
        connect(box, &QSpinBox::valueChanged, this, &TDrillForm::Count);
        return box;
    };
    LowSpin = spin("LowSpin", 0, kLargestNumber, 0);
    HighSpin = spin("HighSpin", 0, kLargestNumber, 10);
    LargestSpin = spin("LargestSpin", 1, 10, 10);
    WithoutZeroBox = new QCheckBox(QStringLiteral("0 を使わない(&Z)"), this);
    WithoutZeroBox->setObjectName("WithoutZeroBox");
    ShuffleBox = new QCheckBox(QString::fromUtf8(kShuffleWord) + QStringLiteral("(&M)"), this);
    ShuffleBox->setObjectName("ShuffleBox");
    ShuffleBox->setChecked(true);
    // ShuffleBox is left out because it is no part of the plan and does not change the count.
    for (QCheckBox* box : { AdditionBox, SubtractionBox, WithoutZeroBox })
        connect(box, &QCheckBox::toggled, this, &TDrillForm::Count);
    CountLabel = new QLabel(this);
    CountLabel->setObjectName("CountLabel");
    SaveButton = new QPushButton(QStringLiteral("保存(&V)..."), this);
    SaveButton->setObjectName("SaveButton");
    CloseButton = new QPushButton(QString::fromUtf8(kCloseWord) + QStringLiteral("(&C)"), this);
    CloseButton->setObjectName("CloseButton");
    connect(SaveButton, &QPushButton::clicked, this, &TDrillForm::SaveButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);

    auto* ops = new QHBoxLayout;
    ops->addWidget(AdditionBox);
    ops->addWidget(SubtractionBox);
    auto* range = new QHBoxLayout;
    range->addWidget(LowSpin);
    range->addWidget(new QLabel(QStringLiteral("から"), this));
    range->addWidget(HighSpin);
    range->addWidget(new QLabel(QStringLiteral("まで"), this));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("計算"), ops);
    // The range is two boxes: its access key goes to the first.
    auto* rangeLabel = new QLabel(QStringLiteral("数の範囲(&R)"), this);
    rangeLabel->setBuddy(LowSpin);
    form->addRow(rangeLabel, range);
    form->addRow(QStringLiteral("答えの上限(&L)"), LargestSpin);
    form->addRow(QString(), WithoutZeroBox);
    form->addRow(QString(), ShuffleBox);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CountLabel, 1);
    buttons->addWidget(SaveButton);
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The first count has to wait until here, when the controls that Plan and Count use exist.
    Count();
}

DrillPlan TDrillForm::Plan() const
{
    // min and max let the range be entered either way round: 8 から 3 まで gives the plan 3 to 8, so
    // moving one box past the other still leaves a proper range.
    return { AdditionBox->isChecked(), SubtractionBox->isChecked(), std::min(LowSpin->value(), HighSpin->value()),
        std::max(LowSpin->value(), HighSpin->value()), LargestSpin->value(), WithoutZeroBox->isChecked() };
}

void TDrillForm::Count()
{
    const std::size_t count = MakeDrill(Plan()).size();
    CountLabel->setText(QStringLiteral("%1 問").arg(count));
    SaveButton->setEnabled(count > 0);
}

void TDrillForm::SaveButtonClick()
{
    Guarded(this, [this] {
        // The facts are made afresh from the controls. The empty test is needed although Count
        // disables the button, because this method is public and can be called without a click.
        std::vector<Fact> facts = MakeDrill(Plan());
        if (facts.empty())
            return;
        // Done once saved: the drill is the problem file in use, and the box said where it went.
        if (SaveDrill(this, std::move(facts), "もんだい", ShuffleBox->isChecked(),
                [this](const QString& path) { emit problemFileMade(path); }))
            close();
    });
}

void TDrillForm::ShowAbove(const QWidget* owner, const QWidget* centreOn)
{
    ShowModeless(this, owner, m_placed, [this, centreOn] { return CentredOn(centreOn, this); });
}

void TDrillForm::keyPressEvent(QKeyEvent* event)
{
    // A key that PressFocusedButton does not take goes on to QDialog, which among other things
    // closes the dialog on Escape; without this call that would be lost.
    if (!PressFocusedButton(this, event))
        QDialog::keyPressEvent(event);
}
