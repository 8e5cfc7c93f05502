#include "ui/main.h"

#include "engine/base/Platform.h"
#include "engine/quiz/PupilTurn.h"
#include "engine/quiz/QuizState.h"
#include "settings/Settings.h"
#include "ui/app/Help.h"
#include "ui/platform/BackgroundJob.h"
#include "ui/platform/Dialogs.h"
#include "ui/platform/Logging.h"
#include "ui/pupil/PracticeMaker.h"
#include "ui/pupil/ProgressCell.h"
#include "ui/pupil/SizePresets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

TMainform* Mainform = nullptr;

namespace {

const NotationText kPractice { "じぶんの れんしゅう", "自分の練習" };
const NotationText kPracticeWaits { "じぶんの れんしゅうを よういしています…", "自分の練習を用意しています…" };
const NotationText kPracticeCancel { "やめる", "中止" };
const NotationText kPracticeFailed { "じぶんの れんしゅうが よういできませんでした。もんだいファイルで はじめます。",
    "自分の練習が用意できませんでした。問題ファイルで始めます。" };
const NotationText kPracticeState { "れんしゅう：", "練習：" };
const NotationText kPracticeReady { "%1もん", "%1問" };
const NotationText kPracticePreparing { "じゅんびちゅう", "準備中" };
const NotationText kPracticeNotMade { "できません", "できません" };

PracticeMaker::Order PracticeOrder() { return { user.classFolder, user.pupil, DayOf(System().Now()) }; }

void SetFontPixels(QWidget* widget, int pixels)
{
    QFont font = widget->font();
    font.setPixelSize(pixels);
    widget->setFont(font);
}

// The client area a preset's layout needs in the main window: its controls, the menu bar above them
// and the status bar below.
QSize LeastClient(const QMainWindow* window, const SizePreset& preset)
{
    return ControlsExtent(preset)
        + QSize(0, window->menuBar()->heightForWidth(ControlsExtent(preset).width()) + window->statusBar()->height());
}

// The largest preset from the one chosen down whose window fits the screen's available area: on a
// small screen, or at a large scale factor, a pupil still sees every key at once, which scrolling
// would hide. The designed sizes stay wherever they fit.
const SizePreset& FittingPreset(const QWidget* window, const SizePreset& chosen)
{
    const SizePreset* const presets[] = { &kLarge, &kStandard, &kSmall };
    const QSize room = AvailableArea(window).size();
    for (auto it = std::find(std::begin(presets), std::end(presets), &chosen); it != std::end(presets); ++it) {
        if (room.isEmpty() || ((*it)->window.width() <= room.width() && (*it)->window.height() <= room.height()))
            return **it;
    }
    return kSmall;
}

} // namespace

TMainform::TMainform()
{
    setObjectName("Mainform");
    setWindowTitle(QStringLiteral("すうゆうちょう"));
    // A sizeable frame with a close box, but no minimise or maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint);
    setWindowIcon(ProgramIcon());
    setFont(ProgramFont(12));
    UseButtonFace(this);
    CreateControls();
    CreateMenu();
    m_practice = new PracticeMaker(this);
    connect(m_practice, &PracticeMaker::finished, this, &TMainform::PracticeMade);
    move(200, 129);
    // The designed layout's keypad is the Standard one.
    SetOuterSize(this, QSize(640, 460), LeastClient(this, kStandard));
    if (&FittingPreset(this, kStandard) != &kStandard)
        ApplyPreset(kStandard);
    KeepOnScreen(this);
}

void TMainform::CreateControls()
{
    auto* client = new QWidget(this);
    client->setObjectName("client");
    setCentralWidget(client);

    struct LabelDesign {
        TLabel** label;
        const char* name;
        int left, top, width, height, pixels;
        const char* text;
    };
    const LabelDesign labels[] = {
        { &Label1, "Label1", 8, 8, 99, 27, 27, "もんだい" },
        { &Label2, "Label2", 16, 48, 176, 64, 64, "" },
        { &Label3, "Label3", 8, 160, 75, 27, 27, "けっか" },
        { &Label4, "Label4", 16, 200, 176, 64, 64, "" },
    };
    for (const LabelDesign& d : labels) {
        *d.label = new TLabel(d.name, client);
        (*d.label)->setFont(ProgramFont(d.pixels));
        SetBounds(*d.label, d.left, d.top, d.width, d.height);
        (*d.label)->SetText(QString::fromUtf8(d.text));
    }

    TButton** keys[11] = { &Button0, &Button1, &Button2, &Button3, &Button4, &Button5, &Button6, &Button7, &Button8,
        &Button9, &Button10 };
    for (int k = 0; k <= 10; ++k) {
        auto* key = new TButton(
            QStringLiteral("Button%1").arg(k), QString::number(k), KeyRect(kStandard, CellOfKey(k)), 43, client);
        connect(key, &QPushButton::clicked, this, [this, key] { NumberKeyClick(key); });
        *keys[k] = key;
        m_keys[static_cast<std::size_t>(k)] = key;
    }
    Button11 = new TButton("Button11", QStringLiteral("すたーと"), { 16, 312, 153, 65 }, 32, client);
    Button12 = new TButton("Button12", QStringLiteral("すとっぷ"), { 184, 312, 153, 65 }, 32, client);
    Progress = new ProgressCell(client);
    Progress->setGeometry(KeyRect(kStandard, kFreeCell));
    Progress->setFont(Button1->font());
    TypedDigits = new TLabel("TypedDigits", client);
    TypedDigits->setFont(Label2->font());
    PupilName = new QLabel(client);
    PupilName->setObjectName("PupilName");
    PupilName->setTextFormat(Qt::PlainText);
    PupilName->setAlignment(Qt::AlignRight | Qt::AlignTop); // apart from the heading, which it is no part of
    PupilName->hide();
    PlacePupilName(kStandard);
    m_typedPause = new QTimer(this);
    m_typedPause->setSingleShot(true);
    connect(m_typedPause, &QTimer::timeout, this, &TMainform::TypedPauseElapsed);
    connect(Button11, &QPushButton::clicked, this, &TMainform::Button11Click);
    connect(Button12, &QPushButton::clicked, this, &TMainform::Button12Click);
    PracticeCheck = new QCheckBox(client);
    PracticeCheck->setObjectName("PracticeCheck");
    PracticeCheck->hide(); // until the teacher offers the practice
    connect(PracticeCheck, &QCheckBox::toggled, this, &TMainform::ChoosePractice);
    // Between the judgement and Start, as designed: Label4 ends at 264, Start begins at 312.
    PlacePracticeCheck(264, 312, 16, 337, 27);

    // Tab order: keys 1 to 10, key 0, Start, Stop, then the practice beside them.
    QWidget* previous = Button1;
    for (QWidget* next : { static_cast<QWidget*>(Button2), static_cast<QWidget*>(Button3),
             static_cast<QWidget*>(Button4), static_cast<QWidget*>(Button5), static_cast<QWidget*>(Button6),
             static_cast<QWidget*>(Button7), static_cast<QWidget*>(Button8), static_cast<QWidget*>(Button9),
             static_cast<QWidget*>(Button10), static_cast<QWidget*>(Button0), static_cast<QWidget*>(Button11),
             static_cast<QWidget*>(Button12), static_cast<QWidget*>(PracticeCheck) }) {
        setTabOrder(previous, next);
        previous = next;
    }

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(true);
    StatusBar1->setFixedHeight(19);
    StatusPanel0 = new QLabel(StatusBar1);
    StatusPanel0->setObjectName("StatusPanel0");
    StatusPanel0->setFixedWidth(100);
    StatusPanel1 = new QLabel(StatusBar1);
    StatusPanel1->setObjectName("StatusPanel1");
    // A long path must not hold the window wider than the small preset.
    StatusPanel1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    StatusPanel2 = new QLabel(StatusBar1);
    StatusPanel2->setObjectName("StatusPanel2");
    StatusBar1->addWidget(StatusPanel0);
    StatusBar1->addWidget(StatusPanel1, 1);
    StatusPanel3 = new QLabel(StatusBar1);
    StatusPanel3->setObjectName("StatusPanel3");
    StatusBar1->addWidget(StatusPanel2);
    StatusBar1->addWidget(StatusPanel3);
    StatusPanel2->hide();
    StatusPanel3->hide();
    setStatusBar(StatusBar1);
}

namespace {

// Who reaches a menu item: a child at the keyboard, or the teacher alone, once the teacher's lock is
// open. Every item says which, so that a new one takes its side where it is added.
enum class Reach { Everyone, Teacher, Lock };

struct MenuDesign {
    QMenu* TMainform::*menu;
    QAction* TMainform::*action;
    const char* name;
    const char* caption; // nullptr: a separator
    void (TMainform::*handler)();
    Reach reach;
};

// The menu, in its order. The teacher's: what changes files or settings, shows any child's records,
// or ends the program (a child would close it for the next one); the child's: the name, the sizes,
// the help and the about box. The lock's own items show only while there is a password.
const MenuDesign kMenu[] = {
    { &TMainform::File1, &TMainform::N3, "N3", "問題の読み込み(&R)...", &TMainform::N3Click, Reach::Teacher },
    { &TMainform::File1, &TMainform::Pick1, "Pick1", "なまえをえらぶ(&N)...", &TMainform::Pick1Click, Reach::Everyone },
    { &TMainform::File1, &TMainform::Check1, "Check1", "問題ファイルのチェック(&C)...", &TMainform::Check1Click,
        Reach::Teacher },
    { &TMainform::File1, &TMainform::Records1, "Records1", "これまでの記録(&K)...", &TMainform::Records1Click,
        Reach::Teacher },
    { &TMainform::File1, &TMainform::N1, "N1", nullptr, nullptr, Reach::Everyone },
    { &TMainform::File1, &TMainform::Exit1, "Exit1", "終了(&X)", &TMainform::Exit1Click, Reach::Teacher },
    { &TMainform::S1, &TMainform::O1, "O1", "オプション(&O)...", &TMainform::O1Click, Reach::Teacher },
    { &TMainform::S1, &TMainform::Class1, "Class1", "クラスの設定(&C)...", &TMainform::Class1Click, Reach::Teacher },
    { &TMainform::S1, &TMainform::Password1, "Password1", "先生のパスワード(&P)...", &TMainform::Password1Click,
        Reach::Teacher },
    { &TMainform::D1, &TMainform::L1, "L1", "大(&L)", &TMainform::L1Click, Reach::Everyone },
    { &TMainform::D1, &TMainform::M1, "M1", "標準(&M)", &TMainform::M1Click, Reach::Everyone },
    { &TMainform::D1, &TMainform::S2, "S2", "小(&S)", &TMainform::S2Click, Reach::Everyone },
    { &TMainform::S1, &TMainform::N4, "N4", nullptr, nullptr, Reach::Lock },
    { &TMainform::S1, &TMainform::Unlock1, "Unlock1", "せんせい(&T)...", &TMainform::Unlock1Click, Reach::Lock },
    { &TMainform::S1, &TMainform::Lock1, "Lock1", "かぎをかける(&T)", &TMainform::Lock1Click, Reach::Lock },
    { &TMainform::Help1, &TMainform::Help2, "Help2", "ヘルプ(&H)", &TMainform::Help2Click, Reach::Everyone },
    { &TMainform::Help1, &TMainform::N2, "N2", nullptr, nullptr, Reach::Everyone },
    { &TMainform::Help1, &TMainform::About1, "About1", "バージョン情報(&A)...", &TMainform::About1Click,
        Reach::Everyone },
};

} // namespace

void TMainform::CreateMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu1");
    File1 = bar->addMenu(QStringLiteral("ファイル(&F)"));
    File1->setObjectName("File1");
    S1 = bar->addMenu(QStringLiteral("設定(&S)"));
    S1->setObjectName("S1");
    Help1 = bar->addMenu(QStringLiteral("ヘルプ(&H)"));
    Help1->setObjectName("Help1");
    D1 = new QMenu(QStringLiteral("画面サイズ(&D)"), S1);
    D1->setObjectName("D1");
    for (const MenuDesign& d : kMenu) {
        QMenu* menu = this->*d.menu;
        // The submenu stands in its parent where its first item comes.
        if (menu == D1 && !S1->actions().contains(D1->menuAction()))
            S1->addMenu(D1);
        QAction*& action = this->*d.action;
        if (d.caption == nullptr) {
            action = menu->addSeparator();
        } else {
            action = menu->addAction(QString::fromUtf8(d.caption));
            connect(action, &QAction::triggered, this, d.handler);
        }
        action->setObjectName(d.name);
        if (d.reach == Reach::Teacher)
            m_teachers.push_back(action);
    }
    File1->removeAction(Pick1); // until a class is set up
    // The pupil's own practice, a child's item, in the menu once the teacher offers it (ShowPractice).
    Practice1 = new QAction(QString::fromUtf8(kPractice.kana) + QStringLiteral("(&P)"), File1);
    Practice1->setObjectName("Practice1");
    Practice1->setCheckable(true);
    connect(Practice1, &QAction::toggled, this, &TMainform::ChoosePractice);
    ApplyLock(TeacherLock::State::NoPassword);
}

void TMainform::ApplyLock(TeacherLock::State state)
{
    const bool password = state != TeacherLock::State::NoPassword;
    const bool open = !password || state == TeacherLock::State::Unlocked;
    for (QAction* action : m_teachers)
        action->setEnabled(open);
    N4->setVisible(password);
    Unlock1->setVisible(!open);
    Lock1->setVisible(password && open);
}

void TMainform::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous()) // restoring from an icon is not a show
        return;
    FormShow();
}

void TMainform::keyPressEvent(QKeyEvent* event)
{
    if (TypeKey(event->key(), event->text()) || PressFocusedButton(this, event))
        return;
    QMainWindow::keyPressEvent(event);
}

// Keys typed during a run answer like the on-screen keys; they never press Start or Stop. True when
// the key was taken.
bool TMainform::TypeKey(int key, const QString& text)
{
    if (!IsStopEnabled())
        return false;
    const int digit = key >= Qt::Key_0 && key <= Qt::Key_9 ? key - Qt::Key_0 : TypedDigit(ToStd(text));
    if (digit >= 0) {
        JudgeTyped(m_typed.Tick(System().MonotonicMs())); // a "1" left long enough counts first
        JudgeTyped(m_typed.Digit(digit, System().MonotonicMs()));
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        JudgeTyped(m_typed.Enter()); // and never the focused button while a run is on
    } else if (key == Qt::Key_Backspace) {
        m_typed.Backspace();
    } else if (key == Qt::Key_Escape) {
        m_typed.Clear();
    } else {
        return false;
    }
    ShowTypedDigits();
    if (!m_typed.Pending().empty())
        m_typedPause->start(TypedAnswer::kPauseMs);
    return true;
}

void TMainform::TypedPauseElapsed()
{
    JudgeTyped(m_typed.Tick(System().MonotonicMs()));
    ShowTypedDigits();
    if (!m_typed.Pending().empty())
        m_typedPause->start(TypedAnswer::kPauseMs / 10); // the clock has not gone round yet
}

void TMainform::JudgeTyped(const std::optional<std::string>& answer)
{
    if (!answer)
        return;
    // The key of that answer shows a short press, so that the child sees which answer was taken.
    const int number = answer->size() <= 2 ? std::atoi(answer->c_str()) : -1;
    if (number >= 0 && number <= 10 && FromStd(*answer) == Key(number)->text()) {
        QPushButton* key = Key(number);
        key->setDown(true);
        QTimer::singleShot(150, key, [key] { key->setDown(false); });
    }
    ShowTypedDigits();
    Guarded(this, [this, &answer] { CheckAnswer(*this, *answer); });
}

void TMainform::ShowTypedDigits()
{
    TypedDigits->SetText(FromStd(m_typed.Pending()));
    TypedDigits->move(Label2->geometry().right() + 1, Label2->y());
}

bool TMainform::event(QEvent* event)
{
    // An input method that delivers its text as a commit (full-width digits in Japanese mode) is
    // typed like the keys.
    if (event->type() == QEvent::InputMethod) {
        const QString text = static_cast<QInputMethodEvent*>(event)->commitString();
        bool taken = !text.isEmpty();
        for (const QChar c : text)
            taken = TypeKey(0, QString(c)) && taken;
        if (taken) {
            event->accept();
            return true;
        }
    }
    const bool handled = QMainWindow::event(event);
    return handled;
}

void TMainform::closeEvent(QCloseEvent* event)
{
    event->accept();
    QCoreApplication::quit();
}

void TMainform::FormShow()
{
    // Whatever the settings file does, the controls take the states of a first showing.
    Guarded(this, [] {
        if (const auto why = LoadSettings())
            qCInfo(lcFiles).noquote() << "settings file not read, defaults used:" << FromStd(SettingsPath())
                                      << FromStd(*why);
    });
    Guarded(this, [this] {
        SetStartEnabled(true);
        SetStopEnabled(false);
        Label2->SetText({});
        Label4->SetText({});
        SetNumberButtons(false);
        Progress->SetText({});
        emit notationChosen(user.kanji);
        emit settingsRead();
        OpenDialog1.directory = FromStd(System().ResultsFolder()); // where the teacher's problem files are
        OpenDialog1.nameFilters = { QStringLiteral("csv ﾌｧｲﾙ(*.csv)"), QStringLiteral("すべてのﾌｧｲﾙ(*)") };
        StatusPanel1->setText(FromStd(user.problemFile));
        ShowClass();
        // The picker goes above the main window once that is on the screen.
        if (!user.classFolder.empty())
            QTimer::singleShot(0, this, [this] { emit pupilWanted(PickReason::StartUp); });
    });
}

void TMainform::ApplyNotation(bool kanji)
{
    Label1->SetText(NotationText { "もんだい", "問題" }.In(kanji));
    Label3->SetText(NotationText { "けっか", "結果" }.In(kanji));
    Button11->SetText(NotationText { "すたーと", "スタート" }.In(kanji));
    Button12->SetText(NotationText { "すとっぷ", "ストップ" }.In(kanji));
    setWindowTitle(FromStd(RunTexts::kProgramTitle.In(kanji)));
    ShowPupil(kanji);
    ShowPractice(kanji);
}

void TMainform::Button11Click()
{
    // In a class a run belongs to a pupil: one who has not said who they are picks their name first,
    // and so does the next child after a run.
    if (StartAsksForPupil()) {
        LetPupilGo(*this);
        ShowPupil(user.kanji);
        emit pupilWanted(PickReason::Start);
        return;
    }
    RunStartCommand();
}

void TMainform::RunStartCommand()
{
    if (PracticeChosen())
        StartPracticeRun();
    else
        RunProblemFile();
}

void TMainform::RunProblemFile()
{
    // Each Start's read has a moment, a dialog and a cancel of its own.
    delete m_loading;
    m_loading = nullptr;
    Guarded(this, [this] { StartCommand(*this); });
    delete m_loading;
    m_loading = nullptr;
}

bool TMainform::KeepLoading(std::uint64_t bytesRead, std::uint64_t fileSize)
{
    // A read that takes longer than a moment shows how far it is and can be cancelled; meanwhile the
    // dialog, modal, keeps the windows painting and takes no other input. The moment is told by the
    // platform's clock, from the read's first report.
    if (m_loading == nullptr) {
        m_loading = MakeProgressDialog(this,
            FromStd(NotationText { "もんだいを よみこんでいます…", "問題を読み込んでいます…" }.In(user.kanji)),
            FromStd(NotationText { "やめる", "中止" }.In(user.kanji)));
        m_loading->setWindowTitle(windowTitle());
        m_loadingSince = System().MonotonicMs();
    }
    if (!m_loading->isVisible() && !m_loading->wasCanceled() && MsSince(m_loadingSince) >= kLoadingMomentMs)
        m_loading->show();
    if (m_loading->isVisible())
        m_loading->setValue(ProgressSteps(bytesRead, fileSize));
    QCoreApplication::processEvents();
    return !m_loading->wasCanceled();
}

void TMainform::Button12Click()
{
    Guarded(this, [this] { FinishRun(*this); });
}

void TMainform::NumberKeyClick(QPushButton* key)
{
    Guarded(this, [this, key] { CheckAnswer(*this, ToStd(key->text())); });
}

void TMainform::N3Click()
{
    if (const auto path = RunOpenDialog(this, OpenDialog1))
        UseProblemFile(*path);
}

void TMainform::UseProblemFile(const QString& path)
{
    user.problemFile = ToStd(path);
    StatusPanel1->setText(path);
}

void TMainform::Check1Click() { emit checkRequested(); }

void TMainform::Records1Click() { emit recordsRequested(); }

void TMainform::Exit1Click() { close(); }

void TMainform::O1Click() { emit optionsRequested(); }

void TMainform::Class1Click() { emit classSettingsRequested(); }

void TMainform::Pick1Click() { emit pupilWanted(PickReason::Menu); }

void TMainform::Password1Click() { emit passwordRequested(); }

void TMainform::Unlock1Click() { emit unlockRequested(); }

void TMainform::Lock1Click() { emit lockRequested(); }

void TMainform::ShowClass()
{
    if (user.classFolder.empty())
        File1->removeAction(Pick1);
    else if (!File1->actions().contains(Pick1))
        File1->insertAction(N3, Pick1); // first: the pupil's own item
    // The teacher took the child at this machine off the list, or set up another class or none: the
    // name is let go, and their run leaves the screen as it does then. A run going on keeps its screen.
    if (!StatusPanel2->isHidden() && user.pupil.empty() && !Button12->isEnabled())
        ClearLastRun(*this);
    ShowPupil(user.kanji);
    RemakePractice(); // another class, or none, may offer another practice
}

void TMainform::UsePupil(const QString& name)
{
    PickPupil(*this, ToStd(name));
    ShowPupil(user.kanji);
    RemakePractice();
}

void TMainform::ChoosePractice(bool chosen)
{
    m_practiceChosen = chosen;
    ShowPractice(user.kanji);
    if (chosen && m_practice->Latest() == nullptr && !m_practice->Making())
        RemakePractice();
}

bool TMainform::PracticeChosen() const { return m_practiceChosen && m_practiceOffered; }

void TMainform::RemakePractice()
{
    m_practice->Make(PracticeOrder());
    ShowPractice(user.kanji);
}

void TMainform::PracticeMade()
{
    const PracticeMaker::Made& made = *m_practice->Latest();
    // A class folder out of reach says nothing of whether the practice is offered: the choice stays.
    if (made.error.empty() || made.offered)
        m_practiceOffered = made.offered;
    if (!made.error.empty())
        qCInfo(lcFiles).noquote() << "practice not made:" << FromStd(made.error);
    ShowPractice(user.kanji);
    if (m_waiting != nullptr) {
        const bool wanted = !m_waiting->wasCanceled();
        m_waiting->deleteLater(); // this may run inside the dialog's own event handling
        m_waiting = nullptr;
        if (wanted)
            StartPracticeRun();
    }
}

void TMainform::StartPracticeRun()
{
    if (m_waiting != nullptr)
        return; // Start pressed again while the practice is being made
    const PracticeMaker::Order order = PracticeOrder();
    const PracticeMaker::Made* made = m_practice->Latest();
    if (made != nullptr && made->order == order) {
        if (made->made) {
            Guarded(this, [this, made] { StartPractice(*this, PracticeFacts(made->practice)); });
            return;
        }
        // Offered no more, or not to be made: the child still gets a run, of the problem file.
        if (made->offered || !made->error.empty())
            ShowWarningBox(
                this, FromStd(kPracticeFailed.In(user.kanji)), FromStd(RunTexts::kWarningCaption.In(user.kanji)));
        RunProblemFile();
        return;
    }
    // Being made for this pupil today, or to be made: Start waits for it, a moment without a word,
    // then with a dialog that can give up waiting.
    if (made != nullptr || !m_practice->Making())
        m_practice->Make(order);
    m_waiting
        = MakeProgressDialog(this, FromStd(kPracticeWaits.In(user.kanji)), FromStd(kPracticeCancel.In(user.kanji)));
    m_waiting->setWindowTitle(windowTitle());
    m_waiting->setRange(0, 0);
    connect(m_waiting, &QProgressDialog::canceled, this, [this] {
        m_waiting->deleteLater();
        m_waiting = nullptr;
    });
    m_waiting->setMinimumDuration(kLoadingMomentMs);
    m_waiting->setValue(0);
}

void TMainform::ShowPractice(bool kanji)
{
    PracticeCheck->setText(FromStd(kPractice.In(kanji)));
    Practice1->setText(FromStd(kPractice.In(kanji)) + QStringLiteral("(&P)"));
    PracticeCheck->setVisible(m_practiceOffered);
    if (!m_practiceOffered)
        File1->removeAction(Practice1);
    else if (!File1->actions().contains(Practice1))
        File1->insertAction(Check1, Practice1); // after the problem file: what Start asks

    {
        const QSignalBlocker quietCheck(PracticeCheck);
        const QSignalBlocker quietItem(Practice1);
        PracticeCheck->setChecked(m_practiceChosen);
        Practice1->setChecked(m_practiceChosen);
    }
    StatusPanel3->setVisible(PracticeChosen());
    const PracticeMaker::Made* made = m_practice->Latest();
    QString state = FromStd(kPracticePreparing.In(kanji));
    if (made != nullptr && made->order == PracticeOrder())
        state = made->made ? FromStd(kPracticeReady.In(kanji)).arg(made->practice.items.size())
                           : FromStd(kPracticeNotMade.In(kanji));
    StatusPanel3->setText(FromStd(kPracticeState.In(kanji)) + state);
}

void TMainform::PlacePracticeCheck(int top, int bottom, int left, int right, int pixels)
{
    // Clear of the judgement's large glyphs above and of Start below.
    const int height = std::max(bottom - top - 8, 12);
    PracticeCheck->setGeometry(left, top + 4, right - left, height);
    const int font = std::min(pixels, std::max(height - 6, 10));
    SetFontPixels(PracticeCheck, font);
    // A box a child's finger finds, as large as the words beside it.
    PracticeCheck->setStyleSheet(
        QStringLiteral("QCheckBox::indicator { width: %1px; height: %1px; }").arg(font * 4 / 5));
}

void TMainform::ShowPupil(bool kanji)
{
    StatusPanel2->setText(
        user.pupil.empty() ? QString() : NotationText { "なまえ：", "名前：" }.In(kanji) + FromStd(user.pupil));
    StatusPanel2->setVisible(!user.pupil.empty());
    // Large enough for a child to see from the chair that the machine knows who they are, during a
    // run as well as between runs.
    PupilName->setText(FromStd(user.pupil));
    PupilName->setVisible(!user.pupil.empty());
    PlacePupilName(m_preset != nullptr ? *m_preset : kStandard);
}

void TMainform::PlacePupilName(const SizePreset& preset)
{
    const QRect place = PupilNameRect(preset);
    PupilName->setGeometry(place);
    QFont font = ProgramFont(PointsToPixels(preset.headings.points));
    font.setPixelSize(
        FittingPixels(font, PupilName->text().replace(u'&', QStringLiteral("&&")), place.size(), font.pixelSize()));
    PupilName->setFont(font);
}

void TMainform::L1Click() { ApplyPreset(kLarge); }

void TMainform::M1Click() { ApplyPreset(kStandard); }

void TMainform::S2Click() { ApplyPreset(kSmall); }

void TMainform::Help2Click() { ShowHelp(this); }

void TMainform::About1Click() { emit aboutRequested(); }

void TMainform::ApplyPreset(const SizePreset& chosen)
{
    const SizePreset& p = FittingPreset(this, chosen);
    SetOuterSize(this, p.window, LeastClient(this, p));
    for (int k = 0; k <= 10; ++k) {
        Key(k)->setGeometry(KeyRect(p, CellOfKey(k)));
        Key(k)->SetFontPixels(PointsToPixels(p.keyPoints));
    }
    Progress->setGeometry(KeyRect(p, kFreeCell));
    SetFontPixels(Progress, PointsToPixels(p.keyPoints));
    const std::pair<TButton*, int> startStop[]
        = { { Button11, p.startStop.startLeft }, { Button12, p.startStop.stopLeft } };
    for (const auto& [button, left] : startStop) {
        button->setGeometry(left, p.startStop.top, p.startStop.width, p.key.height());
        button->SetFontPixels(PointsToPixels(p.startStop.points));
    }
    const std::pair<TLabel*, const SizePreset::Labels*> labels[]
        = { { Label1, &p.headings }, { Label2, &p.texts }, { Label3, &p.headings }, { Label4, &p.texts } };
    for (std::size_t i = 0; i < std::size(labels); ++i) {
        const auto& [label, design] = labels[i];
        label->setGeometry(design->left, design->tops[i / 2], design->width, design->height);
        label->SetFontPixels(PointsToPixels(design->points)); // a label whose font changes fits its text again
    }
    TypedDigits->SetFontPixels(Label2->font().pixelSize());
    ShowTypedDigits();
    PlacePracticeCheck(p.texts.tops[1] + p.texts.height, p.startStop.top, p.texts.left,
        p.startStop.stopLeft + p.startStop.width, PointsToPixels(p.headings.points));
    m_preset = &p;
    PlacePupilName(p);
    KeepOnScreen(this);
}

void TMainform::SetWindowTitle(const std::string& text) { setWindowTitle(FromStd(text)); }

void TMainform::SetProblemText(const std::string& text)
{
    Label2->SetText(FromStd(text));
    ShowTypedDigits();
}

void TMainform::SetProgressText(const std::string& text) { Progress->SetText(FromStd(text)); }

void TMainform::SetJudgementText(const std::string& text) { Label4->SetText(FromStd(text)); }

TColor TMainform::GetJudgementColour() const { return m_judgementColour; }

void TMainform::SetJudgementColour(TColor colour)
{
    m_judgementColour = colour;
    QPalette palette = Label4->palette();
    // On the palette the label stands on: its own holds the colour of the judgement before.
    palette.setColor(QPalette::WindowText, PaintColour(colour, Label4->parentWidget()->palette()));
    Label4->setPalette(palette);
}

void TMainform::SetTimeText(const std::string& text) { StatusPanel0->setText(FromStd(text)); }

void TMainform::SetStartEnabled(bool enabled)
{
    Button11->setEnabled(enabled);
    // A run takes what was chosen at its Start: the choice waits for the next.
    PracticeCheck->setEnabled(enabled);
    Practice1->setEnabled(enabled);
}

void TMainform::SetStopEnabled(bool enabled)
{
    Button12->setEnabled(enabled);
    // A run keeps the name it started under to its end.
    Pick1->setEnabled(!enabled);
    // A run starts or ends: digits typed in the run before it are forgotten.
    m_typed.Clear();
    ShowTypedDigits();
}

bool TMainform::IsStopEnabled() const { return Button12->isEnabled(); }

void TMainform::SetNumberButtons(bool enabled)
{
    for (QPushButton* key : m_keys)
        key->setEnabled(enabled);
}

void TMainform::ShowResults()
{
    emit resultsRequested();
    // Without a class the results file is written by now: the next practice takes this run in (a
    // class's run, once it has reached the class folder: TKekkaForm::runSent).
    if (PracticeChosen())
        RemakePractice();
}

void TMainform::ForgetResults() { emit resultsForgotten(); }

void TMainform::ShowWarning(const std::string& text, const std::string& caption)
{
    ShowWarningBox(this, FromStd(text), FromStd(caption));
}

void TMainform::FileRefused(const std::string& path, const std::string& why)
{
    qCInfo(lcFiles).noquote() << "problem file not read:" << FromStd(path) << FromStd(why);
}
