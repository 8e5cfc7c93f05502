// The help's pictures of the windows it describes, made from the program's own windows while the
// help is built, so that no picture shows a window as it used to be.
//   pikuno_help_pictures OUT-FOLDER MODULE-FOLDER
// Runs on the offscreen platform, over a class of three made for it in a scratch folder, on a day
// of its own (Friday 15 March 2024), and writes main.png, results.png, options.png, check.png,
// records.png, class-view.png, drill.png, class-settings.png and name-picker.png into OUT-FOLDER.
#include "engine/base/Cp932.h"
#include "engine/base/FileIo.h"
#include "engine/base/Folders.h"
#include "engine/formats/ClassList.h"
#include "engine/formats/ResultsFile.h"
#include "engine/quiz/QuizState.h"
#include "ui/OpF.h"
#include "ui/app/Windows.h"
#include "ui/desk/CheckF.h"
#include "ui/desk/ClassF.h"
#include "ui/desk/DrillF.h"
#include "ui/desk/RecordsF.h"
#include "ui/figures/RunChart.h"
#include "ui/handon/HandOn.h"
#include "ui/kekkaF.h"
#include "ui/main.h"
#include "ui/platform/JapaneseTexts.h"
#include "ui/pupil/NamePicker.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPushButton>
#include <QTreeWidget>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The system as it is, but for the day, the folders and a clock that moves on a little at each look,
// so that each answer takes a while.
class PicturePlatform : public SystemPlatform {
public:
    explicit PicturePlatform(const std::string& folder)
        : m_folder(folder)
    {
        UseFolders({ folder, folder, folder });
    }
    std::int32_t MonotonicMs() const override { return m_ms += 700; }
    LocalDateTime Now() const override { return { 2024, 3, 15, 10, 30, 0 }; }
    std::string ProgramFolder() const override { return m_folder; }
    std::uint32_t ClockSeed() const override { return 1; }
    std::string DecimalSeparator() const override { return "."; }

private:
    std::string m_folder;
    mutable std::int32_t m_ms = 36'000'000;
};

void Write(const std::string& path, const std::string& bytes)
{
    CreateNewFile(path, [&bytes](OutputFile& file) { file.Write(bytes); });
}

// A results file of rows as "7+5 × 3.5".
void Run(const std::string& classFolder, const std::string& pupil, const LocalDateTime& when,
    const std::vector<std::string>& rows)
{
    std::vector<ResultRow> results;
    for (const std::string& row : rows) {
        const std::size_t space = row.find(' ');
        const std::string problem = row.substr(0, space);
        const std::size_t op = problem.find_first_of("+-");
        const int left = std::stoi(problem.substr(0, op));
        const int right = std::stoi(problem.substr(op + 1));
        results.push_back({ std::to_string(results.size() + 1), problem,
            std::to_string(problem[op] == '+' ? left + right : left - right),
            row.substr(space + 1, row.rfind(' ') - space - 1), row.substr(row.rfind(' ') + 1) });
    }
    const std::string folder = PupilFolder(classFolder, pupil);
    MakeFolders(folder);
    Write(folder + "kekka" + ResultsStamp(when) + ".csv", ResultsFileBytes(results));
}

void MakeClass(const std::string& folder)
{
    const std::string classFolder = folder + "1年1組/";
    MakeFolders(classFolder);
    WriteClassList(classFolder, { "たろう", "はなこ", "けん" });
    Run(classFolder, "たろう", { 2024, 3, 4, 9, 0, 0 }, { "3+4 ○ 2.5", "7+5 × 6.0", "9-4 ○ 3.0", "8+6 × 5.5" });
    Run(classFolder, "たろう", { 2024, 3, 8, 9, 10, 0 }, { "3+4 ○ 1.5", "7+5 ○ 4.0", "9-4 ○ 2.0", "8+6 × 4.5" });
    Run(classFolder, "たろう", { 2024, 3, 13, 13, 40, 0 }, { "3+4 ○ 1.5", "7+5 ○ 2.5", "9-4 ○ 1.5", "8+6 ○ 3.0" });
    Run(classFolder, "はなこ", { 2024, 3, 6, 9, 5, 0 }, { "3+4 ○ 2.0", "7+5 ○ 3.0", "9-4 × 4.0", "10-3 ○ 2.5" });
    Run(classFolder, "はなこ", { 2024, 3, 12, 9, 5, 0 }, { "3+4 ○ 1.5", "7+5 ○ 2.0", "9-4 ○ 3.5", "10-3 ○ 2.0" });
    Run(classFolder, "けん", { 2024, 3, 11, 10, 0, 0 }, { "3+4 × 4.0", "7+5 × 6.5", "9-4 ○ 2.5", "10-3 × 5.0" });
    // A problem file with the mistakes the check explains: full-width digits, x for the sign, an
    // answer over 10.
    Write(folder + "足し算.csv", *Utf8ToCp932("3,+,4\r\n７,+,2\r\n5,+,5\r\n4,x,4\r\n9,+,5\r\n6,-,2\r\n10,-,3\r\n"));
    Write(folder + "pikuno.ini", "[Setting]\r\nkanji=0\r\n[Class]\r\nfolder=" + *Utf8ToCp932(classFolder) + "\r\n");
}

// Lets the windows do what they do until `done`, or fails after a minute: a build must not hang.
void Until(const std::function<bool()>& done, const char* what)
{
    QDeadlineTimer deadline(60'000);
    while (!done()) {
        if (deadline.hasExpired())
            throw std::runtime_error(std::string("waited in vain for ") + what);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QCoreApplication::processEvents();
}

void Picture(QWidget* window, const QString& folder, const char* name)
{
    QCoreApplication::processEvents();
    if (!window->grab().save(folder + '/' + QString::fromUtf8(name) + QStringLiteral(".png")))
        throw std::runtime_error(std::string("cannot write the picture ") + name);
}

TNamePicker* ShownPicker()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* picker = qobject_cast<TNamePicker*>(w); picker != nullptr && picker->isVisible())
            return picker;
    }
    return nullptr;
}

void MakePictures(const QString& out)
{
    Mainform->show();
    // The class's name picker at start-up, then a run of たろう's, answered right but once.
    Until([] { return ShownPicker() != nullptr; }, "the name picker");
    Picture(ShownPicker(), out, "name-picker");
    Mainform->UsePupil(QStringLiteral("たろう"));
    ShownPicker()->close();
    Mainform->Button11Click();
    // The second problem shown after the first answered right; the third answered wrong once.
    int answered = 0;
    while (Mainform->Button12->isEnabled()) {
        if (answered == 1)
            Picture(Mainform, out, "main");
        if (answered == 2)
            Mainform->NumberKeyClick(Mainform->Key((user.answer + 1) % 11));
        Mainform->NumberKeyClick(Mainform->Key(user.answer));
        ++answered;
    }
    Until([] { return KekkaForm->isVisible(); }, "the results");
    Picture(KekkaForm, out, "results");
    KekkaForm->close();
    Mainform->O1Click();
    Picture(OpForm, out, "options");
    OpForm->close();

    // The teacher's windows.
    Mainform->Check1Click();
    Until([] { return !TestHooks::Checking(*CheckWindow()); }, "the check");
    Picture(CheckWindow(), out, "check");
    CheckWindow()->close();
    Mainform->Records1Click();
    Until([] { return !TestHooks::Reading(*RecordsWindow()) && RecordsWindow()->PupilList != nullptr; },
        "the class's records");
    Until([] { return !TestHooks::Reading(*RecordsWindow()); }, "the class's rows");
    Picture(RecordsWindow(), out, "class-view");
    RecordsWindow()->PupilList->setCurrentItem(RecordsWindow()->PupilList->topLevelItem(0));
    Picture(RecordsWindow(), out, "records");
    RecordsWindow()->MakeButton->click();
    Picture(DrillWindow(), out, "drill");
    DrillWindow()->close();
    RecordsWindow()->close();
    Mainform->Class1Click();
    Picture(ClassWindow(), out, "class-settings");
    ClassWindow()->close();
}

// The offscreen platform says of every window that it cannot do what a window manager does; the
// build's log would be full of it.
QtMessageHandler g_messages = nullptr;
void QuietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!message.startsWith(QLatin1String("This plugin does not support")))
        g_messages(type, context, message);
}

} // namespace

int main(int argc, char** argv)
{
    g_messages = qInstallMessageHandler(QuietOffscreen);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUT-FOLDER MODULE-FOLDER\n", argc > 0 ? argv[0] : "pikuno_help_pictures");
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("数遊帳"));
    UseJapaneseTexts(app);
    const QString out = QString::fromLocal8Bit(argv[1]);
    TestHooks::LookForRunChartIn(QString::fromLocal8Bit(argv[2]));
    TestHooks::LookForHandOnIn(QString::fromLocal8Bit(argv[2]));
    try {
        // The program's folder as the windows show it: "数遊帳/", within a scratch folder made the
        // working folder, so that no picture shows where it was made.
        const ScratchFolder scratch(TemporaryFolder(), "pikuno-help-");
        if (!QDir::setCurrent(QString::fromStdString(scratch.Path())))
            throw std::runtime_error("cannot work in " + scratch.Path());
        const std::string folder = "数遊帳/";
        MakeFolders(folder);
        MakeClass(folder);
        PicturePlatform platform(folder);
        const ScopedPlatform scoped(platform);
        ResetQuizState();
        CreateWindows();
        MakePictures(out);
        DestroyWindows();
        QDir::setCurrent(QDir::rootPath()); // out of the scratch folder, which goes now
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pikuno_help_pictures: %s\n", e.what());
        return 1;
    }
    return 0;
}
