// The yardstick for start-up: a bare Qt main window with the same controls as the program's main
// window (menu, four labels, eleven keys, Start and Stop, a two-panel status bar), the same fonts and
// the same size, and nothing else: no settings, no other windows, no translation, no icon.
//
//   bare_window [--designed]   with --designed, also the three other windows that the program's
//                              design makes hidden at every start (the about box, the results, the
//                              options), with their controls: what start-up costs before any of the
//                              program's own work
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

QFont Font(int pixels)
{
    QFont font;
    font.setFamilies(
        { QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP") });
    font.setPixelSize(pixels);
    return font;
}

struct Bounds {
    int left, top, width, height;
    const char* text;
};

// A dialog of the design's size with push buttons, and whatever the caller adds.
std::unique_ptr<QDialog> Dialog(
    const char* title, int pixels, int width, int height, std::initializer_list<Bounds> buttons)
{
    auto dialog = std::make_unique<QDialog>();
    dialog->setWindowTitle(QString::fromUtf8(title));
    dialog->setFont(Font(pixels));
    dialog->setFixedSize(width, height);
    for (const Bounds& b : buttons)
        (new QPushButton(QString::fromUtf8(b.text), dialog.get()))->setGeometry(b.left, b.top, b.width, b.height);
    return dialog;
}

std::vector<std::unique_ptr<QDialog>> DesignedWindows()
{
    std::vector<std::unique_ptr<QDialog>> windows;
    auto about = Dialog("バージョン情報", 13, 314, 165, { { 111, 122, 90, 31, "OK" } });
    auto* panel = new QFrame(about.get());
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setGeometry(8, 8, 297, 105);
    (new QFrame(panel))->setFrameStyle(QFrame::Panel | QFrame::Raised);
    for (const Bounds& b : { Bounds { 16, 16, 32, 32, "" }, Bounds { 64, 16, 128, 18, "すうゆうちょう" },
             Bounds { 192, 40, 86, 18, "Version 1.01" }, Bounds { 8, 72, 7, 18, "Copyright" } })
        (new QLabel(QString::fromUtf8(b.text), panel))->setGeometry(b.left, b.top, b.width, b.height);
    windows.push_back(std::move(about));

    auto results = Dialog("けっかひょうじ", 12, 400, 356, { { 136, 320, 129, 25, "とじる" } });
    auto* list = new QTreeWidget(results.get());
    list->setFont(Font(16));
    list->setRootIsDecorated(false);
    list->setHeaderLabels({ QStringLiteral("かいすう"), QStringLiteral("もんだい"), QStringLiteral("こたえ"),
        QStringLiteral("けっか"), QStringLiteral("じかん") });
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list->setGeometry(8, 8, 377, 297);
    windows.push_back(std::move(results));

    auto options = Dialog("オプション", 12, 405, 215,
        { { 232, 176, 139, 25, "閉じる" }, { 32, 176, 137, 25, "保存" }, { 344, 32, 51, 25, "参照" } });
    (new QLabel(QStringLiteral("起動時に読み込む問題ファイル"), options.get()))->move(8, 16);
    (new QLineEdit(options.get()))->setGeometry(8, 40, 329, 20);
    int top = 72;
    for (const char* box : { "漢字表記", "結果をファイル出力する。", "読み込んだ問題をシャッフルする。",
             "答えの結果が前回と同じ場合色を変える。" }) {
        (new QCheckBox(QString::fromUtf8(box), options.get()))->setGeometry(8, top, 305, 17);
        top += 24;
    }
    windows.push_back(std::move(options));
    return windows;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool designed = argc > 1 && std::strcmp(argv[1], "--designed") == 0;
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("すうゆうちょう"));
    window.setFont(Font(12));
    auto* client = new QWidget(&window);
    window.setCentralWidget(client);

    const struct {
        int left, top, pixels;
        const char* text;
    } labels[] = { { 8, 8, 27, "もんだい" }, { 16, 48, 64, "" }, { 8, 160, 27, "けっか" }, { 16, 200, 64, "" } };
    for (const auto& l : labels) {
        auto* label = new QLabel(QString::fromUtf8(l.text), client);
        label->setFont(Font(l.pixels));
        label->move(l.left, l.top);
        label->adjustSize();
    }
    const int lefts[] = { 352, 448, 536 };
    const int tops[] = { 8, 104, 200, 296 };
    for (int k = 0; k <= 10; ++k) {
        auto* key = new QPushButton(QString::number(k), client);
        key->setFont(Font(43));
        const int column = k == 0 ? 0 : k == 10 ? 1 : (k - 1) % 3;
        const int row = k == 0 || k == 10 ? 3 : (k - 1) / 3;
        key->setGeometry(lefts[column], tops[row], 80, 85);
        key->setEnabled(false);
    }
    for (const auto& [left, text] : { std::pair { 16, "すたーと" }, std::pair { 184, "すとっぷ" } }) {
        auto* button = new QPushButton(QString::fromUtf8(text), client);
        button->setFont(Font(32));
        button->setGeometry(left, 312, 153, 65);
    }

    QMenu* file = window.menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    file->addAction(QStringLiteral("問題の読み込み(&R)..."));
    file->addSeparator();
    file->addAction(QStringLiteral("終了(&X)"));
    QMenu* settings = window.menuBar()->addMenu(QStringLiteral("設定(&S)"));
    settings->addAction(QStringLiteral("オプション(&O)..."));
    QMenu* sizes = settings->addMenu(QStringLiteral("画面サイズ(&D)"));
    for (const char* size : { "大(&L)", "標準(&M)", "小(&S)" })
        sizes->addAction(QString::fromUtf8(size));
    QMenu* help = window.menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
    help->addAction(QStringLiteral("ヘルプ(&H)"));
    help->addSeparator();
    help->addAction(QStringLiteral("バージョン情報(&A)..."));

    auto* time = new QLabel(window.statusBar());
    time->setFixedWidth(100);
    window.statusBar()->addWidget(time);
    window.statusBar()->addWidget(new QLabel(QStringLiteral("/usr/share/足し算.csv"), window.statusBar()), 1);

    // Made after the main window, hidden, as the program makes them.
    const auto others = designed ? DesignedWindows() : std::vector<std::unique_ptr<QDialog>> {};

    window.move(200, 129);
    window.resize(638, 435); // 640 x 460 outside, with the frame of the test's window manager
    window.show();
    return QApplication::exec();
}
