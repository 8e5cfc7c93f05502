// The windows at the scale factor that the environment sets before the application exists
// (QT_SCALE_FACTOR): CTest runs this at 1, 1.5 and 2, offscreen.
#include "tests/ui/WindowsFixture.h"
#include "ui/About.h"
#include "ui/main.h"
#include "ui/platform/GuiPlatform.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <cmath>

class tst_scale : public QObject, WindowsFixture {
    Q_OBJECT

    static QImage Pixels(const QPixmap& pixmap)
    {
        QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        image.setDevicePixelRatio(1.0);
        return image;
    }

private slots:
    void initTestCase()
    {
        UseJapaneseTexts(*qApp);
        const double factor = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
        QCOMPARE(qApp->devicePixelRatio(), factor); // the factor took: the test is at the scale it names
    }

    void init() { MakeWindows(); }
    void cleanup() { RemoveWindows(); }

    // Frame and outer size in one unit: the window comes up with the client size it keeps when
    // Standard sets the same outer size again, and every preset gives its outer size.
    void mainWindowKeepsItsClientSizeThroughStandard()
    {
        Open();
        const QSize atStart = Mainform->size();
        QCOMPARE(OuterSize(Mainform), QSize(640, 460));
        Mainform->L1->trigger();
        QCOMPARE(OuterSize(Mainform), QSize(1004, 580));
        Mainform->M1->trigger();
        QCOMPARE(Mainform->size(), atStart);
        QCOMPARE(OuterSize(Mainform), QSize(640, 460));
        Mainform->S2->trigger();
        QCOMPARE(OuterSize(Mainform), QSize(320, 260));
    }

    // The icons take the picture drawn for the screen's pixels, not a smaller one stretched.
    void iconsAreDrawnForTheScreensPixels()
    {
        const qreal ratio = qApp->devicePixelRatio();
        const QSize device(qRound(32 * ratio), qRound(32 * ratio));
        Open();
        Mainform->About1->trigger();
        const QPixmap shown = AboutBox->ProgramIcon->pixmap();
        QCOMPARE(shown.devicePixelRatio(), ratio);
        QCOMPARE(shown.size(), device);
        QCOMPARE(Pixels(shown), Pixels(ProgramIcon().pixmap(QSize(32, 32), ratio)));
        QCOMPARE(Mainform->windowIcon().pixmap(QSize(32, 32), ratio).size(), device);
    }
};

QTEST_MAIN(tst_scale)
#include "tst_scale.moc"
