#include "base/Clock.h"
#include "base/SystemLog.h"
#include "playback/FileContainer.h"
#include "playback/PlaybackTiming.h"
#include "playback/VideoStage.h"
#include "support/AlertCapture.h"
#include "support/Clips.h"
#include "support/TestMain.h"

#include <QAudioOutput>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMediaPlayer>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVideoWidget>

// The local movie player on its own, outside the playback window, with real clips.
Q_DECLARE_METATYPE(VideoOutput::Path)

class FileContainerTest : public QObject {
    Q_OBJECT

    QWidget* mHost = nullptr;

    // A player for `file` embedded in the host at `rect` and started; closed by itself or by
    // the host at the end of the test.
    FileContainer* start(const QString& location, bool preview, int volume = 100,
                         const QRect& rect = QRect(20, 20, 285, 142)) {
        auto* player = new FileContainer();
        player->SetIsPreview(preview);
        player->SetMovieStatus(0);
        player->SetFilePath(location);
        player->SetVolume(volume);
        player->Embed(mHost, rect);
        player->Start();
        return player;
    }
    static QString url(const QString& file) { return QUrl::fromLocalFile(file).toString(); }

    // Waits for the player to close itself; returns when, relative to its start (-1: never).
    static double secondsUntilClosed(FileContainer* player, int timeoutMs) {
        const double start = (player->StartMs() / 1000.0);
        double closedAt = -1;
        QObject::connect(player, &QObject::destroyed,
                         [&closedAt] { closedAt = (Clock::System().MonotonicMs() / 1000.0); });
        QSignalSpy closed(player, &QObject::destroyed);
        closed.wait(timeoutMs);
        return closedAt < 0 ? -1 : closedAt - start;
    }

private slots:
    void init() {
        mHost = new QWidget();
        mHost->resize(400, 300);
        mHost->show();
    }
    void cleanup() {
        delete mHost;
        PlaybackTiming::SetGiveUpMs(10000);
    }

    void volumeMapping_data() {
        QTest::addColumn<int>("volume");
        QTest::addColumn<int>("expected");
        QTest::newRow("100") << 100 << 255;
        QTest::newRow("50") << 50 << 127;
        QTest::newRow("33") << 33 << 84;
        QTest::newRow("0") << 0 << 0;
    }
    void volumeMapping() {
        QFETCH(int, volume);
        QFETCH(int, expected);
        const QString clip = Clips::Make(1);
        QVERIFY(!clip.isEmpty());
        FileContainer* player = start(url(clip), true, volume);
        QTRY_COMPARE(player->MovieStatus(), 2);
        QCOMPARE(player->MoviePlayerVolume(), expected);
        QCOMPARE(player->MediaPlayer()->audioOutput()->volume(), float(expected / 255.0));
    }

    // Plays to its end, but keeps the screen until the give-up time after opening; comes into
    // view on the main screen half a second after playback started.
    void shortMovieKeepsScreenUntilGiveUpTime() {
        PlaybackTiming::SetGiveUpMs(2500);
        const QString clip = Clips::Make(1);
        FileContainer* player = start(url(clip), false);
        QCOMPARE(player->RepositionTimer()->isActive(), false);
        double stoppedAt = -1;
        connect(player->MediaPlayer(), &QMediaPlayer::playbackStateChanged, this,
                [&](QMediaPlayer::PlaybackState state) {
                    if (state == QMediaPlayer::StoppedState && stoppedAt < 0)
                        stoppedAt =
                            (Clock::System().MonotonicMs() / 1000.0) - (player->StartMs() / 1000.0);
                });
        QTRY_COMPARE(player->MovieStatus(), 2);
        QTRY_COMPARE(player->geometry(), QGuiApplication::primaryScreen()->geometry());
        QTRY_COMPARE(player->MovieStatus(), 3);
        const double closed = secondsUntilClosed(player, 5000);
        QVERIFY2(stoppedAt > 0.9 && stoppedAt < 2.0, qPrintable(QString::number(stoppedAt)));
        QVERIFY2(closed >= 2.5 && closed < 3.0, qPrintable(QString::number(closed)));
    }

    // Files that do not play are given up at the give-up time, never earlier, and never alert
    // in the playback window.
    void unplayableGivenUp_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QStringList>("logged"); // a failed tick's line; nothing otherwise
        const QString folder = QDir::tempPath();
        QFile empty(folder + "/empty.mp4");
        empty.open(QIODevice::WriteOnly);
        empty.close();
        QFile source(Clips::Make(2));
        source.open(QIODevice::ReadOnly);
        QFile truncated(folder + "/truncated.mp4");
        truncated.open(QIODevice::WriteOnly);
        truncated.write(source.read(source.size() / 3));
        truncated.close();
        QTest::newRow("missing") << url(folder + "/moved-away.mp4") << QStringList();
        QTest::newRow("empty") << url(empty.fileName()) << QStringList();
        QTest::newRow("not a movie") << url(Clips::NotAMovie()) << QStringList();
        QTest::newRow("truncated") << url(truncated.fileName()) << QStringList();
        QTest::newRow("not a file location")
            << QStringLiteral("http://127.0.0.1:9/x.mp4")
            << QStringList{"Not a file location: http://127.0.0.1:9/x.mp4. Error Code: 1"};
    }
    void unplayableGivenUp() {
        QFETCH(QString, location);
        QFETCH(QStringList, logged);
        AlertCapture alerts;
        SystemLog::SetCapture(true);
        SystemLog::ClearCaptured();
        PlaybackTiming::SetGiveUpMs(1500);
        FileContainer* player = start(location, false);
        const double closed = secondsUntilClosed(player, 6000);
        QVERIFY2(closed >= 1.5 && closed < 3.5, qPrintable(QString::number(closed)));
        QCOMPARE(alerts.alerts(), QStringList());
        QCOMPARE(SystemLog::Captured(), logged);
        SystemLog::SetCapture(false);
    }

    void previewOfMissingFileAlertsOnceAndCloses() {
        AlertCapture alerts;
        PlaybackTiming::SetGiveUpMs(1000);
        const QRect rect(20, 20, 285, 142);
        FileContainer* player = start(url(QDir::tempPath() + "/gone.mp4"), true, 100, rect);
        QPointer<FileContainer> alive(player);
        QTRY_COMPARE(alerts.alerts().size(), 1);
        QCOMPARE(alerts.alerts().first(),
                 "Movie file could not be found. It may have been moved, renamed, or deleted.");
        QTRY_VERIFY(!alive);
        QCOMPARE(alerts.alerts().size(), 1);
    }

    // A preview plays its movie where it was put and closes itself afterwards.
    void previewPlaysInPlaceAndCloses() {
        PlaybackTiming::SetGiveUpMs(1000);
        const QRect rect(20, 20, 285, 142);
        FileContainer* player = start(url(Clips::Make(1)), true, 100, rect);
        QPointer<FileContainer> alive(player);
        QTRY_COMPARE(player->MovieStatus(), 2);
        QCOMPARE(player->RepositionTimer()->isActive(), false);
        // It may close itself as soon as it reports the stop: read it only while it exists.
        QTRY_VERIFY(!alive || alive->MovieStatus() == 3);
        if (alive) {
            QCOMPARE(alive->geometry(), rect);
            QCOMPARE(alive->VideoView()->size(), rect.size());
        }
        QTRY_VERIFY(!alive);
    }

    // A movie standing still while playing counts as stopped after the give-up time.
    void stalledMovieCountsAsStopped() {
        PlaybackTiming::SetGiveUpMs(1000);
        FileContainer* player = start(url(Clips::Make(3)), false);
        QTRY_COMPARE(player->MovieStatus(), 2);
        QTRY_VERIFY(player->MediaPlayer()->position() > 200);
        player->MediaPlayer()->pause(); // as a decoder that hangs: no position, no stop report
        const double closed = secondsUntilClosed(player, 3000);
        QVERIFY2(closed > 0 && closed < 2.5, qPrintable(QString::number(closed)));
    }

    // Prepared for the playback window's stage while the user-interface thread is busy for
    // longer than Qt's video sink waits for it (as when the web engine starts): the first
    // picture still arrives, and the movie counts as prepared long before its limit.
    void preparedWhileTheInterfaceThreadIsBusy_data() {
        QTest::addColumn<VideoOutput::Path>("path");
        QTest::newRow("raster") << VideoOutput::Path::Raster;
        QTest::newRow("gl") << VideoOutput::Path::Gl;
    }
    void preparedWhileTheInterfaceThreadIsBusy() {
        QFETCH(VideoOutput::Path, path);
        auto* stage = new VideoStage(mHost, path);
        stage->setGeometry(mHost->rect());
        stage->show();
        auto* player = new FileContainer();
        player->setParent(mHost);
        player->SetFilePath(url(Clips::Make(3)));
        QSignalSpy prepared(player, &MovieContainer::Prepared);
        QSignalSpy failed(player, &MovieContainer::PrepareFailed);
        player->Prepare(stage);
        // Busy 1.5 s at a time with a moment for events in between, for 4.5 s: the movie opens
        // in one of the moments, and its first picture comes during a busy stretch.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 4500) {
            QElapsedTimer busy;
            busy.start();
            while (busy.elapsed() < 1500) {
            }
            QCoreApplication::processEvents();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!prepared.isEmpty() || !failed.isEmpty(), 3000);
        QCOMPARE(failed.size(), 0);
        QVERIFY(player->IsPrepared());
        QVERIFY(clock.elapsed() < MovieContainer::PrepareLimitMs());
        player->GoOnStage();
        QTRY_VERIFY(stage->FramesPresented() >= 2);
    }
};

REELMONT_TEST_MAIN(FileContainerTest)
#include "tst_FileContainer.moc"
