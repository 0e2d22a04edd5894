#include "account/UserAuthenticator.h"
#include "base/Clock.h"
#include "base/ServiceContext.h"
#include "net/ServiceRequest.h"
#include "playback/BackdropWindow.h"
#include "playback/FileContainer.h"
#include "playback/PlaybackTiming.h"
#include "playback/VideoStage.h"
#include "playlist/PlaylistModel.h"
#include "support/AlertCapture.h"
#include "support/Clips.h"
#include "support/CounterScreen.h"
#include "support/OpenPlayback.h"
#include "support/TestMain.h"
#include "support/TestPrefs.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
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
        // Screen samples taken before the step ran.
        qsizetype samplesBefore = 0;
    };
    QList<Step> mSteps;
    QList<int> mSkipped;
    PlaylistModel mPlaylist;

    // What the screen shows of counter clips, sampled as often as the event loop allows.
    struct Sample {
        qint64 ms;
        CounterScreen::Seen seen;
    };
    QList<Sample> mSamples;
    int mMostPlayers = 0;
    QTimer mSampler;
    QElapsedTimer mClock;

    void startSampling() {
        mSamples.clear();
        mMostPlayers = 0;
        mClock.start();
        mSampler.setTimerType(Qt::PreciseTimer);
        mSampler.setInterval(1);
        connect(&mSampler, &QTimer::timeout, this, [this] {
            mSamples.append({mClock.elapsed(), CounterScreen::ReadScreen()});
            mMostPlayers = std::max(mMostPlayers, PlayerContainer::LiveCount());
        });
        mSampler.start();
    }
    // Every fault in the samples after the first clip showed: black, something that is no
    // counter clip, a clip that did not start at its first frame, a change to a colour other than
    // `order` says. Empty when there is none.
    QStringList samplingFaults(const QList<int>& order, int* changes) const {
        QStringList faults;
        int colour = -1;
        int index = 0;
        *changes = 0;
        for (const Sample& sample : mSamples) {
            const CounterScreen::Seen& seen = sample.seen;
            if (colour == -1) {
                if (seen.colour < 0)
                    continue; // before the first clip
                colour = seen.colour;
                continue;
            }
            if (seen.colour < 0) {
                faults << QStringLiteral("%1 at %2 ms")
                              .arg(seen.colour == -1 ? "black" : "no clip")
                              .arg(sample.ms);
                continue;
            }
            if (seen.colour == colour)
                continue;
            ++*changes;
            index = (index + 1) % int(order.size());
            if (seen.colour != order[index])
                faults << QStringLiteral("colour %1 instead of %2 at %3 ms")
                              .arg(seen.colour)
                              .arg(order[index])
                              .arg(sample.ms);
            if (seen.frame != 0)
                faults << QStringLiteral("clip %1 began at frame %2 at %3 ms")
                              .arg(seen.colour)
                              .arg(seen.frame)
                              .arg(sample.ms);
            colour = seen.colour;
        }
        return faults;
    }
    // Whether a screen sample taken after `step` ran shows clip `colour`. A step hands its first
    // frame to the screen as it runs, so sampling stopped as soon as the step is seen may not
    // have looked at the screen since: wait for this before stopping.
    bool seenAfter(const Step& step, int colour) const {
        for (qsizetype i = step.samplesBefore; i < mSamples.size(); ++i)
            if (mSamples[i].seen.colour == colour)
                return true;
        return false;
    }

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
        BackdropWindow* window =
            OpenPlayback() ? OpenPlayback() : new BackdropWindow(mContext, mSignIn);
        connect(window, &BackdropWindow::SegmentStarted, this,
                [this](int row, PlayerContainer* player) {
                    Step step{row, player ? player->Serial() : 0,
                              (Clock::System().MonotonicMs() / 1000.0), player};
                    step.samplesBefore = mSamples.size();
                    // A prepared movie plays from the moment its step shows it.
                    if (auto* file = qobject_cast<FileContainer*>(player))
                        step.played =
                            file->MediaPlayer()->playbackState() == QMediaPlayer::PlayingState;
                    mSteps << step;
                });
        connect(window, &BackdropWindow::SegmentSkipped, this,
                [this](int row) { mSkipped << row; });
        window->Play(&mPlaylist);
        return window;
    }
    static void press(Qt::Key key) { QTest::keyPress(OpenPlayback(), key); }
    static void release(Qt::Key key) { QTest::keyRelease(OpenPlayback(), key); }
    static void closeAndWait() {
        if (BackdropWindow* window = OpenPlayback())
            window->close();
        QTRY_VERIFY(!OpenPlayback());
    }

private:
    ServiceContext mContext{{}, TestPrefs::Store()};
    UserAuthenticator mSignIn{mContext}; // never signs in: not offline

private slots:
    void initTestCase() {
        qRegisterMetaType<PlayerContainer*>();
        // No service here: the download step's token request is refused at once, on loopback.
        mContext.settings.serviceHost = QStringLiteral("127.0.0.1:9");
    }
    void init() {
        mSteps.clear();
        mSkipped.clear();
    }
    void cleanup() {
        mSampler.stop();
        mSampler.disconnect(this);
        qunsetenv("REELMONT_VIDEO_OUTPUT");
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
        QTRY_VERIFY(std::fmod((Clock::System().MonotonicMs() / 1000.0), 1.0) < 0.3);
        const double pressedAt = (Clock::System().MonotonicMs() / 1000.0);
        press(Qt::Key_Right);
        QTRY_COMPARE_WITH_TIMEOUT(mSteps.size(), 2, 15000);
        release(Qt::Key_Right);
        // The skip is taken in the second it is seen; on a slow machine the next segment may
        // only be ready in the following one.
        const qint64 firstSkip = window->LastSkipCommand();
        QVERIFY2(firstSkip >= qint64(std::floor(pressedAt)) &&
                     firstSkip <= qint64(std::floor(mSteps[1].at)),
                 qPrintable(QStringLiteral("pressed at %1, skip in second %2, step at %3")
                                .arg(pressedAt, 0, 'f', 3)
                                .arg(firstSkip)
                                .arg(mSteps[1].at, 0, 'f', 3)));
        // Closed at once; deleted once the next first frame is on the screen.
        QVERIFY(!mSteps[0].player || mSteps[0].player->IsClosed());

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
        QTRY_VERIFY(!OpenPlayback());
        QCOMPARE(ended.size(), 1);
        QVERIFY(!QGuiApplication::overrideCursor());
        QTRY_COMPARE(PlayerContainer::LiveCount(), 0);
    }

    // A row that cannot play is found while the segment before it plays and passed over then:
    // the next playable segment follows at once, with no black, no alert, and no wait for the
    // give-up time (which is the real 10 seconds here).
    void unplayableRowPassedOverWhilePreparing_data() {
        QTest::addColumn<QString>("bad");
        QTest::newRow("missing file") << fileRow(QDir::tempPath() + "/renamed.mp4");
        QTest::newRow("not a movie") << fileRow(Clips::NotAMovie());
        QTest::newRow("not a file location")
            << QStringLiteral("0\thttp://example.com/a.mp4\t\tx\t100");
    }
    void unplayableRowPassedOverWhilePreparing() {
        QFETCH(QString, bad);
        AlertCapture alerts;
        QCOMPARE(PlaybackTiming::GiveUpMs(), 10000);
        startSampling();
        play({fileRow(Clips::Counter(1, 0)), bad, fileRow(Clips::Counter(1, 1))});
        QTRY_COMPARE_WITH_TIMEOUT(mSteps.size(), 2, 15000);
        QCOMPARE(mSteps[1].row, 2);
        QCOMPARE(mSkipped, QList<int>{1});
        QTRY_VERIFY(seenAfter(mSteps[1], 1));
        mSampler.stop();
        int changes = 0;
        const QStringList faults = samplingFaults({0, 1}, &changes);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(", ")));
        QCOMPARE(changes, 1);
        QCOMPARE(alerts.alerts(), QStringList());
    }

    // When no row plays, the screen is black for the give-up time, then every row is tried again.
    void nothingPlayableStaysBlackAndTriesAgain() {
        PlaybackTiming::SetGiveUpMs(700);
        BackdropWindow* window =
            play({fileRow(QDir::tempPath() + "/gone-1.mp4"), fileRow(Clips::NotAMovie())});
        QTRY_COMPARE_WITH_TIMEOUT(mSteps.size(), 2, 10000);
        QCOMPARE(mSteps[0].serial, 0);
        QCOMPARE(mSteps[1].serial, 0);
        const double wait = mSteps[1].at - mSteps[0].at;
        QVERIFY2(wait >= 0.7 && wait < 3.5, qPrintable(QString::number(wait)));
        QVERIFY(mSkipped.count(0) >= 2 && mSkipped.count(1) >= 2);
        QCOMPARE(window->Stage()->FramesPresented(), 0);
    }

    // Changes between movie segments, on both video paths: nothing black, every clip from its
    // first frame, in order, the right arrow as well as the ends of clips; never more than two
    // players alive.
    void changesShowNoBlackAndEveryFirstFrame_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("raster") << "raster";
        QTest::newRow("gl") << "gl";
    }
    void changesShowNoBlackAndEveryFirstFrame() {
        REELMONT_SKIP_UNDER_SANITIZERS("reads every frame of 30 fps clips off the screen");
        QFETCH(QString, path);
        qputenv("REELMONT_VIDEO_OUTPUT", path.toLatin1());
        PlaybackTiming::SetGiveUpMs(300);
        startSampling();
        BackdropWindow* window = play({fileRow(Clips::Counter(1, 0)), fileRow(Clips::Counter(1, 1)),
                                       fileRow(Clips::Counter(1, 2))});
        QTRY_VERIFY_WITH_TIMEOUT(mSteps.size() >= 4, 20000);
        QCOMPARE(window->Stage()->View()->property("videoPath").toString(), path);
        // Skipped a little into the segment, once its successor is ready.
        QTRY_VERIFY(window->PreparedPlayer() && window->PreparedPlayer()->IsPrepared());
        const int before = int(mSteps.size());
        press(Qt::Key_Right);
        QTRY_COMPARE(int(mSteps.size()), before + 1);
        release(Qt::Key_Right);
        QTRY_VERIFY_WITH_TIMEOUT(mSteps.size() >= before + 2, 5000);
        QTRY_VERIFY(seenAfter(mSteps.last(), mSteps.last().row));
        mSampler.stop();
        int changes = 0;
        const QStringList faults = samplingFaults({0, 1, 2}, &changes);
        QCOMPARE(mSkipped, QList<int>());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(", ")));
        QVERIFY2(changes >= 4, qPrintable(QString::number(changes)));
        QVERIFY2(mMostPlayers <= 2, qPrintable(QString::number(mMostPlayers)));
        for (int i = 0; i < mSteps.size(); ++i)
            QCOMPARE(mSteps[i].row, i % 3);
    }

    // A row the editor changed or removed after its segment was prepared is prepared again, as
    // it stands when its turn comes.
    void rowEditedAfterPreparingIsPreparedAgain_data() {
        QTest::addColumn<bool>("remove");
        QTest::newRow("changed") << false;
        QTest::newRow("removed") << true;
    }
    void rowEditedAfterPreparingIsPreparedAgain() {
        QFETCH(bool, remove);
        PlaybackTiming::SetGiveUpMs(300);
        const QString first = Clips::Counter(1, 0);
        const QString second = Clips::Counter(1, 1);
        const QString replacement = Clips::Counter(1, 2);
        BackdropWindow* window = play({fileRow(first), fileRow(second)});
        QTRY_COMPARE(mSteps.size(), 1);
        QTRY_VERIFY(window->PreparedPlayer() && window->PreparedPlayer()->IsPrepared());
        QPointer<MovieContainer> prepared(window->PreparedPlayer());
        QCOMPARE(qobject_cast<FileContainer*>(prepared.data())->FilePath(),
                 QUrl::fromLocalFile(second).toString());
        if (remove)
            mPlaylist.RemoveRow(1);
        else
            mPlaylist.SetCell(1, Segment::Source, QUrl::fromLocalFile(replacement).toString());
        startSampling();
        QTRY_COMPARE_WITH_TIMEOUT(mSteps.size(), 2, 5000);
        QTRY_VERIFY(seenAfter(mSteps[1], remove ? 0 : 2));
        mSampler.stop();
        QVERIFY(!prepared);
        auto* file = qobject_cast<FileContainer*>(mSteps[1].player.data());
        QVERIFY(file);
        QCOMPARE(mSteps[1].row, remove ? 0 : 1);
        QCOMPARE(file->FilePath(), QUrl::fromLocalFile(remove ? first : replacement).toString());
        int changes = 0;
        const QStringList faults = samplingFaults({0, remove ? 0 : 2}, &changes);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(", ")));
    }

    // Opening again after Escape starts at the first row with a fresh window.
    void reopeningStartsAtFirstRow() {
        PlaybackTiming::SetGiveUpMs(500);
        const QString clip = Clips::Make(1);
        play({otherRow(7), otherRow(7), fileRow(clip)});
        QTRY_COMPARE(mSteps.size(), 1);
        press(Qt::Key_Right);
        QTRY_COMPARE_WITH_TIMEOUT(mSteps.size(), 2, 15000);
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
        // Only the next segment, prepared and waiting.
        QCOMPARE(PlayerContainer::LiveCount(), 1);
        QVERIFY(window->PreparedPlayer());
        // The key is held until its effect shows; on a busy machine that may be a second or more,
        // and a held key skips again in the next second: the rows still come in turn.
        press(Qt::Key_Right);
        QTRY_VERIFY(mSteps.size() >= 2);
        release(Qt::Key_Right);
        QTRY_VERIFY_WITH_TIMEOUT(mSteps.size() >= 3, 5000); // back to the halting row
        for (int i = 0; i < mSteps.size(); ++i)
            QCOMPARE(mSteps[i].row, i % 2);
        press(Qt::Key_Escape);
        QTRY_VERIFY(!OpenPlayback());
    }

    // A playlist whose one row has no player starts it once and then waits, however short the
    // give-up time: nothing moves on by itself.
    void lonePlayerlessRowStartsOnce_data() {
        QTest::addColumn<QString>("row");
        QTest::newRow("unknown kind") << otherRow(7);
        QTest::newRow("kind out of range") << otherRow(99);
        QTest::newRow("negative kind") << otherRow(-1);
    }
    void lonePlayerlessRowStartsOnce() {
        QFETCH(QString, row);
        PlaybackTiming::SetGiveUpMs(100);
        BackdropWindow* window = play({row});
        QTRY_COMPARE(mSteps.size(), 1);
        QSignalSpy steps(window, &BackdropWindow::SegmentStarted);
        QVERIFY(!steps.wait(1500));
        QCOMPARE(mSteps[0].serial, 0);
        QCOMPARE(window->CurrentSegment(), 0);
        QCOMPARE(PlayerContainer::LiveCount(), 0);
    }

    // Service rows without a service to ask (no token) are passed over while preparing; a
    // YouTube row whose video ID cannot be one (its page is never asked for; the player gives up
    // at its first status tick, 2.5 s in) is given up. Each time round only the YouTube row
    // starts.
    void unplayableServiceAndYouTubeRowsGivenUp() {
        PlaybackTiming::SetGiveUpMs(300);
        play({otherRow(1), QStringLiteral("2\tnot/an id\t\tother\t100"), otherRow(3)});
        QTRY_VERIFY_WITH_TIMEOUT(mSteps.size() >= 3, 15000);
        for (const Step& step : mSteps)
            QCOMPARE(step.row, 1);
        QVERIFY(mSteps[1].at - mSteps[0].at >= 2.5);
        QVERIFY(mSkipped.count(0) >= 2 && mSkipped.count(2) >= 2);
    }

    // Nothing plays, and the screen says how to leave; Escape does.
    void emptyPlaylistSaysPressEscape() {
        BackdropWindow* window = play({});
        QSignalSpy ended(window, &BackdropWindow::PlaybackEnded);
        QSignalSpy steps(window, &BackdropWindow::SegmentStarted);
        QVERIFY(!steps.wait(300));
        QCOMPARE(window->CurrentSegment(), -1);
        QVERIFY(window->isVisible());
        QLabel* label = window->EmptyPlaylistLabel();
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), QStringLiteral("The playlist is empty \u2014 press Escape"));
        QTRY_VERIFY(window->isFullScreen());
        QTRY_VERIFY(std::abs(label->geometry().center().y() - window->height() / 2) <= 1);
        QCOMPARE(label->width(), window->width());
        QVERIFY(!window->DownloadingLabel()->isVisible());
        press(Qt::Key_Escape);
        QTRY_VERIFY(!OpenPlayback());
        QCOMPARE(ended.size(), 1);
    }

    // With rows to play the message never shows.
    void playlistWithRowsShowsNoEmptyMessage() {
        BackdropWindow* window = play({fileRow(Clips::Make(1))});
        QTRY_COMPARE(mSteps.size(), 1);
        QVERIFY(!window->EmptyPlaylistLabel()->isVisible());
    }

    // The playing clip is on the screen as soon as its step has run.
    void screenShowsMovieFrame() {
        BackdropWindow* window = play({fileRow(Clips::Make(3, 1280, 720))});
        QTRY_COMPARE(mSteps.size(), 1);
        FileContainer* player = window->FilePlayer();
        QVERIFY(player);
        QTRY_COMPARE(player->MovieStatus(), 2);
        QCOMPARE(player->geometry(), QGuiApplication::primaryScreen()->geometry());
        QTRY_VERIFY_WITH_TIMEOUT(colourShare() > 40, 1000);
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
