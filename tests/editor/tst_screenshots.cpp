#include "EditorFixture.h"
#include "support/TestMain.h"

#include "editor/PreviewPane.h"

#include <QFontInfo>
#include <QImage>

using namespace EditorFixture;

// Renders the main window with a playlist of every kind and checks what a practice would see;
// with REELMONT_SCREENSHOTS set the pictures are written there (docs/ holds them).
class MainWindowLooks : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        FileTypes::Register();
        QVERIFY(!QFontInfo(QApplication::font()).family().isEmpty());
    }

    void render_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1200x600") << QSize(1200, 600);
        QTest::newRow("1600x900") << QSize(1600, 900);
    }
    void render() {
        QFETCH(QSize, size);
        QTemporaryDir dir;
        Prefs& prefs = freshPrefs();
        prefs.Set(PrefKey::Playlist,
                  everyKind(movieFile(dir, QStringLiteral("Welcome to our office.mp4"))));
        MainWindow* w = openMainWindow();
        w->resize(size.width(), size.height() + w->height() - w->Content()->height());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->Document()->SelectRow(1);
        QCOMPARE(w->Content()->size(), size);

        // The missing movie's title is red (once the list's look at the disk has answered); the
        // present one's is not.
        QImage list;
        auto hasRed = [&](int row) {
            for (int y = row * 48 + 10; y < row * 48 + 38; ++y)
                for (int x = 100; x < 250; ++x) {
                    const QColor c = list.pixelColor(x, y);
                    if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                        return true;
                }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(
            (list = w->segmentsList()->viewport()->grab().toImage(), hasRed(5)), 10000);
        QVERIFY(!hasRed(0));

        const QImage shot = w->grab().toImage();
        const QString folder = qEnvironmentVariable("REELMONT_SCREENSHOTS");
        if (!folder.isEmpty())
            QVERIFY(shot.save(folder + QStringLiteral("/main-window-") +
                              QString::number(size.width()) + QLatin1Char('x') +
                              QString::number(size.height()) + QStringLiteral(".png")));
        // Unselected even rows carry the stripe colour at their right end.
        QCOMPARE(list.pixelColor(list.width() - 3, 2 * 48 + 3), QColor(0xEF, 0xF2, 0xF2));
        QCOMPARE(list.pixelColor(list.width() - 3, 3 * 48 + 3), QColor(Qt::white));
        closeAll();
    }
};

REELMONT_TEST_MAIN(MainWindowLooks)
#include "tst_screenshots.moc"
