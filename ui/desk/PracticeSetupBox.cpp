/*
 * Lets the teacher edit a practice setup and hands it to the window that holds the box. Show keeps
 * a copy of what was read as the saved state, the controls and the chosen facts make up the
 * current state, and Changed compares the two until Saved makes them equal. The facts, their
 * file's name and its path have no editable control: they live in members that the two buttons
 * replace together and ShowFacts puts into words. Every change ends in one `changed` signal for
 * the holder.
 */
#include "ui/desk/PracticeSetupBox.h"

#include "engine/formats/Fact.h"
#include "ui/platform/GuiPlatform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

QPushButton* PlainButton(const char* name, const char* caption, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

} // namespace

PracticeSetupBox::PracticeSetupBox(QWidget* parent)
    : QGroupBox(QStringLiteral("子どもごとの練習"), parent)
{
    setObjectName("PracticeBox");
    UseBox = new QCheckBox(QStringLiteral("子どもごとの練習を使う(&U)"), this);
    UseBox->setObjectName("UseBox");
    UseBox->setToolTip(QStringLiteral("使うと、子どもがメインの画面で「自分の練習」を選べます。"
                                      "記録の画面、PDF と表計算にも、覚えた問題とすらすらスコアが出ます"));
    auto* factsLabel = new QLabel(QStringLiteral("練習する問題"), this);
    FactsEdit = new QLineEdit(this);
    FactsEdit->setObjectName("FactsEdit");
    // The set changes only through the two buttons, so the text can never disagree with m_facts.
    FactsEdit->setReadOnly(true);
    factsLabel->setBuddy(FactsEdit);
    FactsButton = PlainButton("FactsButton", "問題ファイルから選ぶ(&P)...", this);
    DefaultButton = PlainButton("DefaultButton", "標準の問題(&T)", this);
    DefaultButton->setToolTip(QStringLiteral("答えが 10 までのたし算とひき算 132 問"));
    auto* countLabel = new QLabel(QStringLiteral("1回の問題の数(&Q)"), this);
    CountBox = new QSpinBox(this);
    CountBox->setObjectName("CountBox");
    CountBox->setRange(1, kLargestPracticeCount);
    CountBox->setSuffix(QStringLiteral(" 問"));
    countLabel->setBuddy(CountBox);
    auto* fluencyLabel = new QLabel(QStringLiteral("すらすらの時間(&L)"), this);
    FluencyBox = new QComboBox(this);
    FluencyBox->setObjectName("FluencyBox");
    // The seconds are kept as the item's data, so Show and Setup work with the number and not with
    // the wording or the position in the list.
    for (const std::int32_t seconds : kFluencyChoices)
        FluencyBox->addItem(QStringLiteral("%1 秒").arg(seconds), seconds);
    fluencyLabel->setBuddy(FluencyBox);
    auto* note = new QLabel(QStringLiteral("1回目で、すらすらの時間のうちに答えた問題は、ちがう日に2回続くと"
                                           "「覚えた」になります。指で数えて答える子には長めの時間を。"),
        this);
    note->setObjectName("PracticeNote");
    note->setWordWrap(true);
    ReadState = new QLabel(this);
    ReadState->setObjectName("ReadState");
    ReadState->setWordWrap(true);
    // Takes no room until Show has an error to tell.
    ReadState->hide();

    auto* grid = new QGridLayout(this);
    grid->addWidget(UseBox, 0, 0, 1, 5);
    grid->addWidget(factsLabel, 1, 0);
    grid->addWidget(FactsEdit, 1, 1, 1, 2);
    grid->addWidget(FactsButton, 1, 3);
    grid->addWidget(DefaultButton, 1, 4);
    grid->addWidget(countLabel, 2, 0);
    grid->addWidget(CountBox, 2, 1);
    grid->addWidget(fluencyLabel, 2, 2, Qt::AlignRight);
    grid->addWidget(FluencyBox, 2, 3);
    grid->addWidget(note, 3, 0, 1, 5);
    grid->addWidget(ReadState, 4, 0, 1, 5);
    grid->setColumnStretch(1, 1);

    setTabOrder(UseBox, FactsButton);
    setTabOrder(FactsButton, DefaultButton);
    setTabOrder(DefaultButton, CountBox);
    setTabOrder(CountBox, FluencyBox);

    // These three report the user's edits directly; the facts buttons send `changed` themselves,
    // after the facts have been replaced.
    connect(UseBox, &QCheckBox::toggled, this, &PracticeSetupBox::changed);
    connect(CountBox, &QSpinBox::valueChanged, this, &PracticeSetupBox::changed);
    connect(FluencyBox, &QComboBox::currentIndexChanged, this, &PracticeSetupBox::changed);
    connect(FactsButton, &QPushButton::clicked, this, &PracticeSetupBox::FactsButtonClick);
    connect(DefaultButton, &QPushButton::clicked, this, &PracticeSetupBox::DefaultButtonClick);
    m_open.nameFilters = { QStringLiteral("csv ﾌｧｲﾙ(*.csv)"), QStringLiteral("すべてのﾌｧｲﾙ(*)") };
}

void PracticeSetupBox::Show(const PracticeRead& read, const QString& factsFile, bool lockUnread)
{
    m_saved = read.setup;
    // The check box shows whether the setup is in force, so the saved copy must hold the same
    // answer; with the raw flag, Changed could report an edit nobody made.
    m_saved.inUse = read.InForce();
    m_savedFile = factsFile;
    m_facts = read.setup.facts;
    m_from = read.setup.from;
    m_file = factsFile;
    // Both are needed: an unreadable setup shown without `lockUnread` displays its error but can
    // still be edited.
    m_locked = lockUnread && !read.error.empty();
    {
        // Kept quiet while they are filled, so that listeners do not see a mixture of old and new
        // values; the one signal at the end speaks for all of them.
        const QSignalBlocker quietUse(UseBox);
        const QSignalBlocker quietCount(CountBox);
        const QSignalBlocker quietFluency(FluencyBox);
        UseBox->setChecked(m_saved.inUse);
        CountBox->setValue(read.setup.count);
        FluencyBox->setCurrentIndex(FluencyBox->findData(read.setup.fluencySeconds));
    }
    ReadState->setText(
        read.error.empty() ? QString() : QStringLiteral("練習の設定を読めません：%1").arg(FromStd(read.error)));
    ReadState->setVisible(!read.error.empty());
    for (QWidget* w : { static_cast<QWidget*>(UseBox), static_cast<QWidget*>(FactsButton),
             static_cast<QWidget*>(DefaultButton), static_cast<QWidget*>(CountBox), static_cast<QWidget*>(FluencyBox) })
        w->setEnabled(!m_locked);
    // After the loop above, because it turns DefaultButton off again when the standard set is
    // already shown.
    ShowFacts();
    emit changed();
}

// Facts and their source name come from the members, the rest from the controls, so this is the
// state on screen and not the one saved.
PracticeSetup PracticeSetupBox::Setup() const
{
    PracticeSetup setup;
    setup.facts = m_facts;
    setup.count = CountBox->value();
    setup.fluencySeconds = FluencyBox->currentData().toInt();
    setup.from = m_from;
    setup.inUse = UseBox->isChecked();
    return setup;
}

// A locked box never counts as changed, so its holder has no reason to save over the file. The
// path is compared as well: two files of the same name and facts in different folders give equal
// setups and differ only there.
bool PracticeSetupBox::Changed() const { return !m_locked && (Setup() != m_saved || m_file != m_savedFile); }

void PracticeSetupBox::Saved()
{
    m_saved = Setup();
    m_savedFile = m_file;
    // The error was about the setup that has just been replaced.
    ReadState->hide();
    emit changed();
}

void PracticeSetupBox::ShowFacts()
{
    // Both conditions matter: a file that happens to hold the standard facts is still shown under
    // its own name.
    const bool standard = m_from.empty() && m_facts == DefaultPracticeFacts();
    FactsEdit->setText(standard ? QStringLiteral("標準（答えが 10 までのたし算とひき算、%1 問）").arg(m_facts.size())
                                : QStringLiteral("%1（%2 問）")
                                      .arg(m_from.empty() ? QStringLiteral("名前のない問題") : FromStd(m_from))
                                      .arg(m_facts.size()));
    FactsEdit->setCursorPosition(0); // the name first, where the box is short
    QStringList facts;
    for (const Fact& fact : m_facts)
        facts << FromStd(FactText(fact));
    // The tooltip lists every fact, with the full path on a line above when the set came from a
    // file.
    FactsEdit->setToolTip(
        m_file.isEmpty() ? facts.join(QStringLiteral(" ")) : m_file + u'\n' + facts.join(QStringLiteral(" ")));
    // The lock is tested again because this line would otherwise undo what Show has just disabled.
    DefaultButton->setEnabled(!m_locked && !standard);
}

void PracticeSetupBox::FactsButtonClick()
{
    Guarded(this, [this] {
        const auto path = RunOpenDialog(this, m_open);
        if (!path)
            return;
        // The facts are assigned only once the whole file has been read; on an error the previous
        // set, its name and its path all stay.
        try {
            m_facts = ReadFactSet(ToStd(*path));
        } catch (const FactSetError& e) {
            ShowWarningBox(this, QStringLiteral("%1 から練習する問題を読めません：%2").arg(*path, FromStd(e.what())),
                QStringLiteral("警告"));
            return;
        }
        // The bare name is for display and goes into the setup; the full path is what FactsFile
        // gives.
        m_from = ToStd(QFileInfo(*path).fileName());
        m_file = *path;
        // The next choice starts in the folder of this one.
        m_open.directory = QFileInfo(*path).absolutePath();
        ShowFacts();
        emit changed();
    });
}

void PracticeSetupBox::DefaultButtonClick()
{
    // Name and path are emptied along with the facts, since ShowFacts recognises the standard set
    // only without a name.
    m_facts = DefaultPracticeFacts();
    m_from.clear();
    m_file.clear();
    ShowFacts();
    emit changed();
}
