// The yardstick for start-up: a bare Qt main window with the same controls as the program's main
// window (menu, four labels, eleven keys, Start and Stop, a two-panel status bar), the same fonts and
// the same size, and nothing else: no settings, no other windows, no translation, no icon.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>

namespace {

QFont Font(int pixels)
{
    QFont font;
    font.setFamilies(
        { QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP") });
    font.setPixelSize(pixels);
    return font;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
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

    window.move(200, 129);
    window.resize(638, 435); // 640 x 460 outside, with the frame of the test's window manager
    window.show();
    return QApplication::exec();
}
