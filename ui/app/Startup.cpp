#include "ui/app/Startup.h"

#include "engine/base/Platform.h"
#include "engine/formats/PracticeFile.h"
#include "engine/formats/ProblemCheck.h"
#include "engine/records/Period.h"
#include "ui/app/Windows.h"
#include "ui/commands/PracticeCommand.h"
#include "ui/commands/ReportCommand.h"
#include "ui/commands/WorkbookCommand.h"
#include "ui/main.h"
#include "ui/platform/DetachedWork.h"
#include "ui/platform/Dialogs.h"
#include "ui/platform/GuiPlatform.h"
#include "ui/platform/JapaneseTexts.h"
#include "ui/platform/Logging.h"
#include "ui/platform/SafeFileDialog.h"
#include "ui/platform/UserFolders.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDate>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

// Standard output and standard error as C++ streams, made when a command first writes. The streams
// of <iostream> are set up, with the C++ locale, at every start of the program: that took a pupil's
// window 0.4 MiB of the C++ library it never uses.
class StdioBuffer : public std::streambuf {
public:
    explicit StdioBuffer(std::FILE* file)
        : m_file(file)
    {
    }

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        return std::fputc(c, m_file) == EOF ? traits_type::eof() : c;
    }
    std::streamsize xsputn(const char* text, std::streamsize size) override
    {
        return static_cast<std::streamsize>(std::fwrite(text, 1, static_cast<std::size_t>(size), m_file));
    }
    int sync() override { return std::fflush(m_file) == 0 ? 0 : -1; }

private:
    std::FILE* m_file;
};

struct Stdio {
    StdioBuffer outBuffer { stdout };
    StdioBuffer errBuffer { stderr };
    std::ostream out { &outBuffer };
    std::ostream err { &errBuffer };
};

Stdio& Streams()
{
    static Stdio streams;
    return streams;
}

// Qt's own options for a program with windows (QGuiApplication's, QApplication's and the X11
// platform's): the parser lets them through, unlisted in the help, and QApplication takes them out.
struct QtOption {
    const char* name;
    bool takesValue;
};
constexpr QtOption kQtOptions[] = { { "platform", true }, { "platformpluginpath", true }, { "platformtheme", true },
    { "plugin", true }, { "display", true }, { "geometry", true }, { "qwindowgeometry", true }, { "qwindowicon", true },
    { "qwindowtitle", true }, { "session", true }, { "style", true }, { "stylesheet", true }, { "qmljsdebugger", true },
    { "reverse", false }, { "widgetcount", false } };

// A text made of the command line's bytes, for the terminal.
QString Readable(const QString& bytes) { return QString::fromLocal8Bit(bytes.toLatin1()); }

struct CommandLine {
    QCommandLineParser parser;
    QCommandLineOption help { { "h", "help" }, QStringLiteral("この説明を表示して終わる") };
    QCommandLineOption version { { "v", "version" }, QStringLiteral("版と著作権を表示して終わる") };
    QCommandLineOption check { "check", QStringLiteral("問題ファイル FILE... を調べて表示する（画面なし）") };
    QCommandLineOption quiet { { "q", "quiet" }, QStringLiteral("読み飛ばす行と集計だけを表示する（--check で）") };
    QCommandLineOption reportPdf { "report-pdf",
        QStringLiteral("FOLDER の記録の報告（1人1ページ）を PDF の OUT に書く（画面なし）"), QStringLiteral("OUT") };
    QCommandLineOption exportXlsx { "export-xlsx",
        QStringLiteral("記録を表計算用のブック OUT.xlsx に書き出す（画面なし）"), QStringLiteral("OUT.xlsx") };
    QCommandLineOption practice { "practice",
        QStringLiteral("FOLDER の子どもの次の練習を問題ファイル OUT.csv に書く（画面なし）"),
        QStringLiteral("OUT.csv") };
    QCommandLineOption facts { "facts", QStringLiteral("練習する問題を SET.csv から読む（--practice で）"),
        QStringLiteral("SET.csv") };
    QCommandLineOption count { "count", QStringLiteral("練習の問題の数 N（1〜500、--practice で）"),
        QStringLiteral("N") };
    QCommandLineOption from { "from", QStringLiteral("期間の最初の日 DAY（2024-03-01 の形。報告と書き出しで）"),
        QStringLiteral("DAY") };
    QCommandLineOption to { "to", QStringLiteral("期間の最後の日 DAY（2024-03-31 の形。報告と書き出しで）"),
        QStringLiteral("DAY") };
    QCommandLineOption period { "period", QStringLiteral("期間（this-week、this-month か all。報告と書き出しで）"),
        QStringLiteral("PERIOD") };

    CommandLine()
    {
        // Qt's options are single words after one dash (-platform), not bundles of letters.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        // Lines of at most 72 columns, kana and kanji counting two: the manual page keeps them as they are.
        parser.setApplicationDescription(
            QStringLiteral("数遊帳（すうゆうちょう）: 小学1年生のたし算・ひき算の練習。\n"
                           "オプションなしで起動すると、ウィンドウを開きます。\n"
                           "Qt のオプション（-platform、-display など）も使えます。\n"
                           "\n"
                           "--check は、スタートが問題ファイルの各行をどう読むか（出題するか、\n"
                           "なぜ読み飛ばすか）を標準出力に書きます。終了コードは、空でない行が\n"
                           "すべて問題なら 0、読み飛ばす行があれば 1、読めないファイルがあれば 2。\n"
                           "\n"
                           "--report-pdf は、クラスのフォルダー（名簿.txt のあるフォルダー）なら\n"
                           "クラスの表のページと1人1ページ、結果ファイルのフォルダーならその\n"
                           "1ページを、A4 の PDF に書き、書いたページ数と人数と期間を\n"
                           "表示します。FOLDER を省くと、記録の画面が開くフォルダー（クラスが\n"
                           "設定してあればクラスのフォルダー、なければ結果ファイルのフォルダー）。\n"
                           "FOLDER を読めないか OUT を書けないときは終了コード 2 で、OUT は前の\n"
                           "ままです。\n"
                           "\n"
                           "--export-xlsx は、記録のフォルダー FOLDER（クラスのフォルダーか結果の\n"
                           "フォルダー。ないときは、ウィンドウが開くフォルダー）の記録を、\n"
                           "表計算用のブックに書き出します。終了コードは、書き出せたら 0、\n"
                           "フォルダーを読めないか OUT.xlsx を書けないと 2（OUT.xlsx は元のまま）。\n"
                           "\n"
                           "報告と書き出しは、ふつうはすべての記録です。--from と --to（その日を\n"
                           "ふくむ。片方だけなら、もう片方は限りなし）か --period（this-week\n"
                           "＝今週、月曜から日曜まで。this-month＝今月。all＝全部）で、期間の\n"
                           "記録だけにします。今日の日付はパソコンの時計から。クラスの名簿.txt\n"
                           "があって読めないときは、終了コード 2 です。\n"
                           "\n"
                           "--practice は、結果のフォルダー FOLDER（クラスでは子どもの名前の\n"
                           "フォルダー。クラスがなければ省けて、結果ファイルのフォルダー）の記録\n"
                           "から、その子の次の練習を選び、問題ファイル OUT.csv に書きます。今日の\n"
                           "日付はパソコンの時計から。練習する問題と数は、クラスの設定（なければ\n"
                           "設定ファイル）のもので、--facts と --count で変えられます。終了コードは、\n"
                           "書けたら 0、FOLDER か練習する問題を読めないか OUT.csv を書けないと 2\n"
                           "（OUT.csv は元のまま）。"));
        parser.addOptions(
            { help, version, check, quiet, reportPdf, exportXlsx, from, to, period, practice, facts, count });
        parser.addPositionalArgument(
            QStringLiteral("FILE"), QStringLiteral("--check で調べる問題ファイル"), QStringLiteral("[FILE...]"));
        parser.addPositionalArgument(QStringLiteral("FOLDER"),
            QStringLiteral("--report-pdf、--export-xlsx（クラスか結果）と --practice（子ども）のフォルダー"),
            QStringLiteral("[FOLDER]"));
        for (const QtOption& qt : kQtOptions) {
            QCommandLineOption option(QString::fromLatin1(qt.name));
            if (qt.takesValue)
                option.setValueName(QStringLiteral("value"));
            option.setFlags(QCommandLineOption::HiddenFromHelp);
            parser.addOption(option);
        }
    }

    // An empty text when the command line holds only what this program or Qt takes.
    QString Parse(int argc, char** argv)
    {
        // Each byte one character: a file name that is not UTF-8 (code page 932 from a Windows
        // archive) reaches the check byte for byte. The option names are ASCII either way.
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments << QString::fromLatin1(argv[i]);
        if (!parser.parse(arguments))
            return Readable(parser.errorText());
        if (parser.isSet(help) || parser.isSet(version))
            return {};
        if (parser.isSet(practice)) {
            if (parser.isSet(check) || parser.isSet(quiet) || parser.isSet(reportPdf) || parser.isSet(exportXlsx))
                return QStringLiteral("--practice goes without --check, --quiet and the reports");
            if (parser.positionalArguments().size() > 1)
                return QStringLiteral("--practice takes one folder: %1")
                    .arg(Readable(parser.positionalArguments().join(' ')));
            if (parser.isSet(count) && !PracticeCount())
                return QStringLiteral("--count takes a number of problems from 1 to 500: %1")
                    .arg(Readable(parser.value(count)));
            return {};
        }
        if (parser.isSet(facts) || parser.isSet(count))
            return QStringLiteral("--facts and --count go with --practice");
        const bool periodSet = parser.isSet(from) || parser.isSet(to) || parser.isSet(period);
        if (periodSet && !parser.isSet(reportPdf) && !parser.isSet(exportXlsx))
            return QStringLiteral("--from, --to and --period go with --report-pdf or --export-xlsx");
        if (parser.isSet(period) && (parser.isSet(from) || parser.isSet(to)))
            return QStringLiteral("--period goes without --from and --to");
        if (parser.isSet(period) && !PeriodKindOf(parser.value(period)))
            return QStringLiteral("--period takes this-week, this-month or all: %1")
                .arg(Readable(parser.value(period)));
        for (const QCommandLineOption* day : { &from, &to }) {
            if (parser.isSet(*day) && !DayIn(parser.value(*day)))
                return QStringLiteral("--%1 takes a day as 2024-03-01: %2")
                    .arg(day->names().constFirst(), Readable(parser.value(*day)));
        }
        // A report or a workbook: one command alone, with one folder at most.
        for (const QCommandLineOption* report : { &reportPdf, &exportXlsx }) {
            if (!parser.isSet(*report))
                continue;
            const QString name = QStringLiteral("--") + report->names().constFirst();
            if (parser.isSet(check) || parser.isSet(quiet) || (parser.isSet(reportPdf) && parser.isSet(exportXlsx)))
                return name + QStringLiteral(" goes without --check, --quiet and the other report");
            if (parser.positionalArguments().size() > 1)
                return name
                    + QStringLiteral(" takes one folder: %1").arg(Readable(parser.positionalArguments().join(' ')));
            return {};
        }
        if (parser.isSet(check) && parser.positionalArguments().isEmpty())
            return QStringLiteral("--check needs one or more problem files: pikuno --check FILE...");
        if (!parser.isSet(check) && parser.isSet(quiet))
            return QStringLiteral("--quiet goes with --check");
        if (!parser.isSet(check) && !parser.positionalArguments().isEmpty())
            return QStringLiteral("files go with --check: %1").arg(Readable(parser.positionalArguments().join(' ')));
        return {};
    }

    // The number of problems --count asks for, when it is one a practice can have.
    std::optional<std::int32_t> PracticeCount() const
    {
        bool number = false;
        const int n = parser.value(count).toInt(&number);
        return number && n >= 1 && n <= kLargestPracticeCount ? std::optional<std::int32_t>(n) : std::nullopt;
    }

    // The period a report or a workbook covers: every run unless the command line names one.
    Period CommandPeriod() const
    {
        const LocalDateTime now = System().Now();
        if (parser.isSet(period))
            return PeriodOf(*PeriodKindOf(parser.value(period)), now);
        const std::optional<Day> first = parser.isSet(from) ? DayIn(parser.value(from)) : std::nullopt;
        const std::optional<Day> last = parser.isSet(to) ? DayIn(parser.value(to)) : std::nullopt;
        if (first && last)
            return PeriodOf(PeriodKind::Range, now, *first, *last);
        return { first, last };
    }
    static std::optional<PeriodKind> PeriodKindOf(const QString& name)
    {
        if (name == QLatin1String("this-week"))
            return PeriodKind::ThisWeek;
        if (name == QLatin1String("this-month"))
            return PeriodKind::ThisMonth;
        if (name == QLatin1String("all"))
            return PeriodKind::All;
        return std::nullopt;
    }
    // A day of the calendar as 2024-03-01 (or 2024/03/01, as the windows show it).
    static std::optional<Day> DayIn(const QString& text)
    {
        for (const QString& format : { QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy/MM/dd") }) {
            const QDate date = QDate::fromString(text, format);
            if (date.isValid())
                return Day { date.year(), date.month(), date.day() };
        }
        return std::nullopt;
    }

    // An argument's bytes as they were given (Parse took each byte as one character).
    static std::string Bytes(const QString& argument) { return argument.toLatin1().toStdString(); }
    // The folder a report or a workbook is of, when one is named.
    std::optional<std::string> NamedFolder() const
    {
        const QStringList folders = parser.positionalArguments();
        return folders.isEmpty() ? std::nullopt : std::optional(Bytes(folders[0]));
    }

    // The help names the program pikuno wherever it was started from, as its manual page does. The
    // parser takes the name from the application, which the program does not have yet.
    QString HelpText() const
    {
        if (QCoreApplication::instance() != nullptr)
            return parser.helpText();
        int argc = 1;
        char name[] = "pikuno";
        char* argv[] = { name, nullptr };
        QCoreApplication named(argc, argv);
        return parser.helpText();
    }

    // The error and the usage, without the description that --help adds.
    int Wrong(const QString& error)
    {
        parser.setApplicationDescription({});
        Streams().err << "pikuno: " << error.toStdString() << "\n\n" << HelpText().toStdString();
        return 2;
    }

    // A platform or a display named on the command line, which QApplication will take.
    bool NamesDisplay() const
    {
        return parser.isSet(QStringLiteral("platform")) || parser.isSet(QStringLiteral("display"));
    }
};

bool Set(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Tells which layout start-up chose and its three folders (QT_LOGGING_RULES="pikuno.layout=true").
void LogLayout()
{
    const SystemPlatform& system = RealSystem();
    const bool installed = system.DataFolder() != system.ProgramFolder();
    qCInfo(lcLayout, "%s layout: shipped files in %s, settings in %s, results in %s",
        installed ? "installed" : "portable", system.DataFolder().c_str(), system.SettingsFolder().c_str(),
        system.ResultsFolder().c_str());
}

// Needs no display: the offscreen platform draws the pages, unless the command line names another.
int RunReport(int argc, char** argv, CommandLine& line)
{
    if (!line.NamesDisplay() && !Set("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("数遊帳"));
    UseJapaneseTexts(app);
    const CommandSettings settings = ReadCommandSettings();
    return ReportPdfCommand(line.Bytes(line.parser.value(line.reportPdf)), line.NamedFolder().value_or(settings.folder),
        line.CommandPeriod(), Streams().out, Streams().err);
}

int RunWindows(int argc, char** argv, CommandLine& line)
{
    if (!line.NamesDisplay() && !Set("QT_QPA_PLATFORM") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
        std::fprintf(stderr,
            "pikuno: no display to open its window on (DISPLAY is not set).\n"
            "Run it on a desktop, or under a virtual display:\n"
            "  xvfb-run -s \"-screen 0 1280x1024x24 -noreset\" %s\n",
            argc > 0 ? argv[0] : "pikuno");
        return 1;
    }
    QApplication app(argc, argv);
    // What the platform in use does not take (-display on another platform than X11) is left over.
    const QStringList left = QCoreApplication::arguments().mid(1);
    if (!left.isEmpty())
        return line.Wrong(QStringLiteral("not an option of this program or of Qt here: %1").arg(left.join(' ')));
    // The program's own name; applicationDisplayName would be appended to every window title.
    QApplication::setApplicationName(QStringLiteral("数遊帳"));
    UseJapaneseTexts(app);
    GuardEveryFileDialog(); // before any window can open one
    QApplication::setWindowIcon(ProgramIcon());
    const QString folderTrouble = SetUpFolders();
    LogLayout();
    CreateWindows();
    Mainform->show();
    if (!folderTrouble.isEmpty())
        ShowWarningBox(Mainform, folderTrouble, QStringLiteral("警告"));
    const int code = QApplication::exec();
    // Work still on a share that hangs is left to it (what a run was writing is kept on this
    // machine already): the process ends without waiting for a system call that may never return.
    EndWithoutWaiting(code);
    DestroyWindows();
    return code;
}

} // namespace

int RunPikuno(int argc, char** argv)
{
    CommandLine line;
    if (const QString error = line.Parse(argc, argv); !error.isEmpty())
        return line.Wrong(error);
    if (line.parser.isSet(line.help)) {
        Streams().out << line.HelpText().toStdString();
        return 0;
    }
    if (line.parser.isSet(line.version)) {
        Streams().out << "pikuno (数遊帳) " PIKUNO_VERSION "\n"
                         "Copyright (C) 2026 数遊帳をつくるなかま\n"
                         "License: MIT (Expat)\n";
        return 0;
    }
    if (line.parser.isSet(line.check)) {
        std::vector<std::string> paths;
        for (const QString& path : line.parser.positionalArguments())
            paths.push_back(CommandLine::Bytes(path));
        return CheckProblemFiles(paths, Streams().out, line.parser.isSet(line.quiet));
    }
    if (line.parser.isSet(line.practice)) {
        const auto set
            = line.parser.isSet(line.facts) ? std::optional(line.Bytes(line.parser.value(line.facts))) : std::nullopt;
        const CommandSettings settings = ReadCommandSettings();
        return PracticeCommand(line.Bytes(line.parser.value(line.practice)), line.NamedFolder(), set,
            line.parser.isSet(line.count) ? line.PracticeCount() : std::nullopt, settings.classFolder, Streams().out,
            Streams().err);
    }
    if (line.parser.isSet(line.reportPdf))
        return RunReport(argc, argv, line);
    if (line.parser.isSet(line.exportXlsx)) {
        const CommandSettings settings = ReadCommandSettings();
        return ExportWorkbookCommand(line.Bytes(line.parser.value(line.exportXlsx)),
            line.NamedFolder().value_or(settings.folder), line.CommandPeriod(), Streams().out, Streams().err);
    }
    return RunWindows(argc, argv, line);
}
