#include "account/ServiceRequest.h"
#include "playback/BackdropWindow.h"
#include "playback/FileContainer.h"
#include "playback/KeyboardState.h"
#include "playback/PlaybackTiming.h"
#include "playlist/PlaylistModel.h"
#include "support/AlertCapture.h"
#include "support/Clips.h"
#include "support/TestMain.h"

#include <QGuiApplication>
#include <QMediaPlayer>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <cmath>

// The playback window and its sequencer, playing real clips under X.
class BackdropWindowTest : public QObject {
    Q_OBJECT

    struct Step {
        int row;
        int serial; // 0: no player
        double at;
        QPointer<PlayerContainer> player;
        bool played = false;
    };
    QList<Step> mSteps;
    PlaylistModel mPlaylist;

    static QString fileRow(const QString& file) {
        return QStringLiteral("0\t") + QUrl::fromLocalFile(file).toString() +
               QStringLiteral("\t\tclip\t100\t0\t0\t0\t0\t\t\t");
    }
    static QString otherRow(int kind) {
        return QString::number(kind) +
               QStringLiteral("\tsomething\t\tother\t100\t0\t0\t0\t0\t\t\t");
    }

    // Plays `rows` in the playback window, as the play button does.
    BackdropWindow* play(const QStringList& rows) {
        mPlaylist.LoadPlaylistText(rows.join(QLatin1Char('\n')));
        BackdropWindow* window = BackdropWindow::instance();
        connect(window, &BackdropWindow::SegmentStarted, this,
                [this](int row, PlayerContainer* player) {
                    Step step{row, player ? player->Serial() : 0, PlaybackTiming::Now(), player};
                    mSteps << step;
                    const int index = mSteps.size() - 1;
                    if (auto* file = qobject_cast<FileContainer*>(player))
                        connect(file->MoviePlayer(), &QMediaPlayer::playbackStateChanged, this,
                                [this, index](QMediaPlayer::PlaybackState state) {
                                    if (state == QMediaPlayer::PlayingState)
                                        mSteps[index].played = true;
                                });
                });
        window->Play(&mPlaylist);
        return window;
    }
    static void press(Qt::Key key) { QTest::keyPress(BackdropWindow::existing(), key); }
    static void release(Qt::Key key) { QTest::keyRelease(BackdropWindow::existing(), key); }
    static void closeAndWait() {
        if (BackdropWindow* window = BackdropWindow::existing())
            window->close();
        QTRY_VERIFY(!BackdropWindow::existing());
    }

private slots:
    void initTestCase() {
        qRegisterMetaType<PlayerContainer*>();
        // No service here: the download step's token request is refused at once, on loopback.
        ServiceRequest::zunoURL() = QStringLiteral("127.0.0.1:9");
    }
    void init() { mSteps.clear(); }
    void cleanup() {
        closeAndWait();
        QTRY_COMPARE(PlayerContainer::LiveCount(), 0);
        PlaybackTiming::SetGiveUpMs(10000);
    }

    // Rows 0, 1, 2, 0, 1, 2, each with a new player that really plays, each starting right after
    // the previous one handed back.
    void playsRowsInOrderAndLoops() {
        PlaybackTiming::SetGiveUpMs(1000);
        play({fileRow(Clips::Make(1, 320, 180)), fileRow(Clips::Make(1, 480, 270)),
              fileRow(Clips::Make(1, 640, 360))});
        QTRY_VERIFY_WITH_TIMEOUT(mSteps.size() >= 7, 20000);
        QSet<int> serials;
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(mSteps[i].row, i % 3);
            QVERIFY(mSteps[i].serial > 0);
            QVERIFY(mSteps[i].played);
            serials << mSteps[i].serial;
            if (i > 0) // the previous player is gone once the next one starts
                QVERIFY(!mSteps[i - 1].player);
        }
        QCOMPARE(serials.size(), 6);
    }

    void oneRowRepeats() {
        PlaybackTiming::SetGiveUpMs(1000);
        play({fileRow(Clips::Make(1))});
        QTRY_VERIFY_WITH_TIMEOUT(mSteps.size() >= 3, 15000);
        QCOMPARE(mSteps[0].row, 0);
        QCOMPARE(mSteps[1].row, 0);
        QCOMPARE(mSteps[2].row, 0);
        QVERIFY(mSteps[0].serial != mSteps[1].serial && mSteps[1].serial != mSteps[2].serial);
        QVERIFY(mSteps[0].played && mSteps[1].played);
    }

    // The right arrow skips at once, then at most once per whole second of the clock: held
    // down again within the same second, the next skip waits for the next second.
    void skipOncePerWholeSecond() {
        // Long enough that no clip ends by itself while the presses are made, even when slow.
        const QString clip = Clips::Make(8, 320, 180);
        BackdropWindow* window = play({fileRow(clip), fileRow(clip), fileRow(clip)});
        QTRY_COMPARE(mSteps.size(), 1);
        QTRY_COMPARE(window->FilePlayer()->MovieStatus(), 2);
        // Start early in a second, so the second press surely falls in the same one.
        QTRY_VERIFY(std::fmod(PlaybackTiming::Now(), 1.0) < 0.3);
        press(Qt::Key_Right);
        QTRY_COMPARE(mSteps.size(), 2);
        release(Qt::Key_Right);
        const qint64 firstSkip = window->LastSkipCommand();
        QCOMPARE(firstSkip, qint64(std::floor(mSteps[1].at)));
        QVERIFY(!mSteps[0].player);

        press(Qt::Key_Right);
        QTRY_COMPARE_WITH_TIMEOUT(mSteps.size(), 3, 2500);
        release(Qt::Key_Right);
        QVERIFY2(mSteps[2].at >= double(firstSkip + 1),
                 qPrintable(QString::number(mSteps[2].at - firstSkip)));
        QCOMPARE(window->LastSkipCommand(), firstSkip + 1);
        QCOMPARE(mSteps[2].row, 2);
    }

    // Escape closes the window, announces the end and gives back the pointer.
    void escapeEndsPlayback() {
        BackdropWindow* window = play({fileRow(Clips::Make(3))});
        QSignalSpy ended(window, &BackdropWindow::PlaybackEnded);
        QTRY_COMPARE(mSteps.size(), 1);
        QTRY_VERIFY(window->isFullScreen());
        QCOMPARE(window->geometry(), QGuiApplication::primaryScreen()->geometry());
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);

        QSignalSpy steps(window, &BackdropWindow::SegmentStarted);
        press(Qt::Key_Left); // nothing
        press(Qt::Key_A);
        QVERIFY(!steps.wait(200));
        QVERIFY(window->isVisible());
        QCOMPARE(window->CurrentSegment(), 0);
        release(Qt::Key_Left);
        release(Qt::Key_A);

        press(Qt::Key_Escape);
        QTRY_VERIFY(!BackdropWindow::existing());
        QCOMPARE(ended.size(), 1);
        KeyboardState::instance()->Clear(); // the key went up with no window to see it
        QVERIFY(!QGuiApplication::overrideCursor());
        QTRY_COMPARE(PlayerContainer::LiveCount(), 0);
    }

    // A missing movie file keeps the screen black for the real 10 seconds, without an alert.
    void missingFileGivenUpAfterTenSeconds() {
        AlertCapture alerts;
        QCOMPARE(PlaybackTiming::GiveUpMs(), 10000);
        play({fileRow(QDir::tempPath() + "/renamed.mp4"), fileRow(Clips::Make(1))});
        QTRY_COMPARE(mSteps.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(mSteps.size(), 2, 13000);
        const double black = mSteps[1].at - mSteps[0].at;
        QVERIFY2(black >= 10.0 && black < 10.5, qPrintable(QString::number(black)));
        QCOMPARE(mSteps[1].row, 1);
        QCOMPARE(alerts.alerts(), QStringList());
    }

    // Opening again after Escape starts at the first row with a fresh window.
    void reopeningStartsAtFirstRow() {
        PlaybackTiming::SetGiveUpMs(500);
        const QString clip = Clips::Make(1);
        play({otherRow(7), otherRow(7), fileRow(clip)});
        QTRY_COMPARE(mSteps.size(), 1);
        press(Qt::Key_Right);
        QTRY_COMPARE(mSteps.size(), 2);
        release(Qt::Key_Right);
        QCOMPARE(mSteps[1].row, 1);
        closeAndWait();

        mSteps.clear();
        BackdropWindow* window = play({otherRow(7), otherRow(7), fileRow(clip)});
        QCOMPARE(window->LastSkipCommand(), 0);
        QTRY_COMPARE(mSteps.size(), 1);
        QCOMPARE(mSteps[0].row, 0);
        QCOMPARE(window->CurrentSegment(), 0);
    }

    // A Kind with no player halts on black until the right arrow; Escape still closes.
    void unknownKindHaltsUntilRightArrow() {
        PlaybackTiming::SetGiveUpMs(300);
        BackdropWindow* window = play({otherRow(7), fileRow(Clips::Make(1))});
        QTRY_COMPARE(mSteps.size(), 1);
        QCOMPARE(mSteps[0].serial, 0);
        QSignalSpy steps(window, &BackdropWindow::SegmentStarted);
        QVERIFY(!steps.wait(1500)); // far past every give-up time
        QCOMPARE(window->CurrentSegment(), 0);
        QCOMPARE(PlayerContainer::LiveCount(), 0);
        press(Qt::Key_Right);
        QTRY_COMPARE(mSteps.size(), 2);
        release(Qt::Key_Right);
        QCOMPARE(mSteps[1].row, 1);
        QTRY_COMPARE_WITH_TIMEOUT(mSteps.size(), 3, 5000); // back to the halting row
        QCOMPARE(mSteps[2].row, 0);
        press(Qt::Key_Escape);
        QTRY_VERIFY(!BackdropWindow::existing());
        KeyboardState::instance()->Clear(); // the key went up with no window to see it
    }

    // Service rows without a service to ask, and a YouTube row whose video ID cannot be one (its
    // page is never asked for; the player gives up at its first status tick, 2.5 s in): given up.
    void unplayableServiceAndYouTubeRowsGivenUp() {
        PlaybackTiming::SetGiveUpMs(300);
        play({otherRow(1), QStringLiteral("2\tnot/an id\t\tother\t100"), otherRow(3)});
        QTRY_VERIFY_WITH_TIMEOUT(mSteps.size() >= 4, 15000);
        QCOMPARE(mSteps[3].row, 0);
        QVERIFY(mSteps[1].at - mSteps[0].at >= 0.3);
    }

    void emptyPlaylistStaysBlack() {
        BackdropWindow* window = play({});
        QSignalSpy steps(window, &BackdropWindow::SegmentStarted);
        QVERIFY(!steps.wait(300));
        QCOMPARE(window->CurrentSegment(), -1);
        QVERIFY(window->isVisible());
    }

    // The playing clip is on the screen: the X screen shows its picture, not black.
    void screenShowsMovieFrame() {
        BackdropWindow* window = play({fileRow(Clips::Make(3, 1280, 720))});
        QTRY_COMPARE(mSteps.size(), 1);
        FileContainer* player = window->FilePlayer();
        QTRY_COMPARE(player->MovieStatus(), 2);
        QVERIFY(player->geometry() != QGuiApplication::primaryScreen()->geometry());
        QCOMPARE(colourShare(), 0); // out of view: nothing coloured on the screen yet
        QTRY_COMPARE(player->geometry(), QGuiApplication::primaryScreen()->geometry());
        QTRY_VERIFY_WITH_TIMEOUT(colourShare() > 40, 3000);
    }

private:
    // Percentage of sampled screen pixels in strong colour (the test clip's bars), which
    // neither black nor a grey empty video surface has.
    static int colourShare() {
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        int coloured = 0, total = 0;
        for (int y = shot.height() / 10; y < shot.height(); y += shot.height() / 10)
            for (int x = shot.width() / 10; x < shot.width(); x += shot.width() / 10) {
                ++total;
                const QColor pixel = shot.pixelColor(x, y);
                if (pixel.hsvSaturation() > 150 && pixel.value() > 100)
                    ++coloured;
            }
        return total ? coloured * 100 / total : 0;
    }
};

REELMONT_TEST_MAIN(BackdropWindowTest)
#include "tst_BackdropWindow.moc"
