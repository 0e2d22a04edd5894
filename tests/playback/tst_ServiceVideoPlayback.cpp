#include "ZbarDecode.h"
#include "account/UserAuthenticator.h"
#include "base/Clock.h"
#include "base/Prefs.h"
#include "base/SystemLog.h"
#include "editor/MainWindow.h"
#include "editor/PreviewPane.h"
#include "editor/SegmentsList.h"
#include "net/ServiceRequest.h"
#include "playback/BackdropWindow.h"
#include "playback/ContentCache.h"
#include "playback/ContentDownloads.h"
#include "playback/FloatingQRWindow.h"
#include "playback/PlaybackTiming.h"
#include "playback/QRPlacement.h"
#include "playback/ServiceVideoContainer.h"
#include "playback/VideoStage.h"
#include "playlist/PlaylistDocument.h"
#include "playlist/PlaylistModel.h"
#include "support/AlertCapture.h"
#include "support/Clips.h"
#include "support/DemoService.h"
#include "support/OpenPlayback.h"
#include "support/OpenWindow.h"
#include "support/TestMain.h"
#include "support/TestWindows.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonObject>
#include <QLabel>
#include <QMediaPlayer>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>
#include <QUrl>

// The playback window with service videos: the download step on screen, the server video player
// and its floating QR code, against the stand-in over HTTPS, under X with real decoding.
class ServiceVideoPlaybackTest : public QObject {
    Q_OBJECT
    DemoService mService;
    // The main window's sign-in and menu; the playback windows opened here share the sign-in.
    TestWindows mWindows{mService.context()};
    UserAuthenticator& mSignIn = mWindows.authenticator();
    QString mAccess;
    struct Step {
        int row;
        double at;
        QPointer<PlayerContainer> player;
        QPointer<QWidget> qr; // the QR code window shown when the step ran
    };
    QList<Step> mSteps;
    QList<int> mSkipped;
    PlaylistModel mPlaylist;
    int mEnded = 0;

    static QString row(const QString& kind, const QString& source, int volume = 100,
                       const QStringList& qr = {}) {
        QStringList cells{kind, source, "", "title", QString::number(volume)};
        cells += qr.isEmpty() ? QStringList{"0", "", "", "", "", "", ""} : qr;
        return cells.join('\t');
    }
    static QString fileRow(const QString& file) {
        return row("0", QUrl::fromLocalFile(file).toString());
    }
    static QString folder() { return ServiceVideoContainer::ContentFolder(); }
    static QStringList folderFiles() { return QDir(folder()).entryList(QDir::Files); }
    QStringList assetRequests() { return mService.requestedPaths("/zunotv/"); }
    int tokenRequests() {
        int n = 0;
        for (const auto& entry : mService.requestLog())
            n += entry.toObject().value("path").toString() == "/api/sas-token";
        return n;
    }
    // Puts the stand-in's clip for `slug` in the content folder, as an earlier run would have.
    void cache(const QString& slug, const QString& kind = "marketing") {
        const QByteArray token = mService
                                     .request("GET", "/api/sas-token", {},
                                              {{"Accept", "application/json"},
                                               {"Authorization", "Bearer " + mAccess.toUtf8()}})
                                     .body;
        const DemoService::Reply clip =
            mService.request("GET", "/zunotv/" + kind + "/1080p/" + slug + ".mp4" + token);
        QCOMPARE(clip.status, 200);
        QFile file(folder() + "/" + slug + ".mp4");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(clip.body);
        QVERIFY(mService.clearLog());
    }

    BackdropWindow* play(const QStringList& rows) {
        mPlaylist.LoadPlaylistText(rows.join('\n'));
        mEnded = 0;
        BackdropWindow* window =
            OpenPlayback() ? OpenPlayback() : new BackdropWindow(mService.context(), mSignIn);
        connect(window, &BackdropWindow::SegmentStarted, this,
                [this, window](int row, PlayerContainer* player) {
                    QWidget* qr = window->QRCodeWindow();
                    mSteps << Step{row, (Clock::System().MonotonicMs() / 1000.0), player,
                                   qr && qr->isVisible() ? qr : nullptr};
                });
        connect(window, &BackdropWindow::SegmentSkipped, this,
                [this](int row) { mSkipped << row; });
        connect(window, &BackdropWindow::PlaybackEnded, this, [this] { ++mEnded; });
        window->Play(&mPlaylist);
        return window;
    }
    static void tap(Qt::Key key) {
        QTest::keyPress(OpenPlayback(), key);
        QTest::qWait(100);
        // Once playback has ended the key goes up with no window to see it, and its filter is
        // gone with the window.
        if (BackdropWindow* window = OpenPlayback())
            QTest::keyRelease(window, key);
    }
    static ServiceVideoContainer* zuno(BackdropWindow* window) {
        return qobject_cast<ServiceVideoContainer*>(window->ServiceVideoPlayer());
    }
    static QStringList wifiQR(const QString& text) {
        return {"2", "0.78", "0.08", "0.16", "0x0B3D91", "0xF5F5F5", text};
    }

private slots:
    void initTestCase() {
        // Downloads that failed are tried again after 300 ms, then at most 6 s apart.
        qputenv("REELMONT_DOWNLOAD_RETRY_MS", "300");
        // Sign-in checks while offline after 300 ms, then at most 6 s apart.
        qputenv("REELMONT_TEST_RETRY_MS", "300");
        qRegisterMetaType<PlayerContainer*>();
        QVERIFY2(mService.start(QDir::homePath()), qPrintable(mService.errorString()));
        TestPrefs::Fresh();
    }
    void init() {
        mSteps.clear();
        mSkipped.clear();
        QVERIFY(mService.reset());
        QString refresh;
        QVERIFY(mService.signIn(&mAccess, &refresh));
        TestPrefs::Store().Set(PrefKey::AccessToken, mAccess);
        QVERIFY(mService.clearLog());
        QDir(folder()).removeRecursively();
        QVERIFY(QDir().mkpath(folder()));
    }
    void cleanup() {
        if (BackdropWindow* window = OpenPlayback())
            window->close();
        QTRY_VERIFY(!OpenPlayback());
        QTRY_COMPARE(PlayerContainer::LiveCount(), 0);
        PlaybackTiming::SetGiveUpMs(10000);
        qunsetenv("REELMONT_VIDEO_OUTPUT");
        mSignIn.Reset();
        UserAuthenticator::SetRequestTimeout(0);
    }

    // The stored sign-in could not be checked (the service is out of reach, its requests hang):
    // every service video needs the service's token to start, so one in the content folder is
    // passed over at once, without asking, and the local movie starts without waiting for the
    // download step's token and follows itself without a pause. As soon as a check gets through,
    // the loop plays the service video again.
    void offlinePassesServiceVideosOverUntilTheServiceAnswers() {
        AlertCapture alerts;
        const QString slug = "brushing-flossing-basics";
        cache(slug, "education");
        QString refresh;
        QVERIFY(mService.signIn(&mAccess, &refresh));
        TestPrefs::Store().Set(PrefKey::AccessToken, mAccess);
        TestPrefs::Store().Set(PrefKey::RefreshToken, refresh);
        UserAuthenticator* auth = &mSignIn;
        // Out of reach: every request to the API hangs, then is dropped unanswered. The sign-in
        // gives up after 1.5 s here (60 s in the product), a token request after its 10 s.
        UserAuthenticator::SetRequestTimeout(1500);
        QVERIFY(mService.setOverride("*", "/api/*", -1, {}, 30000, true));
        auth->ConnectWindowOpened();
        QTRY_VERIFY_WITH_TIMEOUT(auth->IsOffline(), 10000);

        PlaybackTiming::SetGiveUpMs(3000);
        const double start = (Clock::System().MonotonicMs() / 1000.0);
        BackdropWindow* window = play({fileRow(Clips::Make(3)), row("1", slug)});
        QTRY_COMPARE_WITH_TIMEOUT(mSteps.size(), 1, 15000);
        // Well before the download step's token gives up (10 s); the window opening and the first
        // movie's decoder take a few seconds on a busy machine.
        QVERIFY2(mSteps[0].at - start < 8, qPrintable(QString::number(mSteps[0].at - start)));
        QVERIFY(mService.clearLog());
        QTRY_COMPARE_WITH_TIMEOUT(mSteps.size(), 3, 15000);
        for (const Step& step : std::as_const(mSteps))
            QCOMPARE(step.row, 0);
        QVERIFY(mSkipped.contains(1));
        // A 3 s movie after a 3 s movie: no 10 s of black or a frozen picture in between.
        QVERIFY2(mSteps[2].at - mSteps[1].at < 4.5,
                 qPrintable(QString::number(mSteps[2].at - mSteps[1].at)));
        QCOMPARE(tokenRequests(), 0);
        QVERIFY(auth->IsOffline());

        // The service answers again: the next check gets through and the video plays.
        QVERIFY(mService.setOverride("*", "/api/*", -1));
        QTRY_VERIFY_WITH_TIMEOUT(!auth->IsOffline(), 15000);
        const double online = (Clock::System().MonotonicMs() / 1000.0);
        const auto played = [this] {
            return std::any_of(mSteps.cbegin(), mSteps.cend(),
                               [](const Step& s) { return s.row == 1 && s.player; });
        };
        QTRY_VERIFY_WITH_TIMEOUT(played(), 15000);
        const auto first =
            std::find_if(mSteps.cbegin(), mSteps.cend(), [](const Step& s) { return s.row == 1; });
        // At the end of the movie playing when the service came back, at the latest.
        QVERIFY2(first->at - online < 5, qPrintable(QString::number(first->at - online)));
        QTRY_COMPARE_WITH_TIMEOUT(zuno(window)->MovieStatus(), 2, 10000);
        QCOMPARE(zuno(window)->MediaPlayer()->source(),
                 QUrl::fromLocalFile(folder() + "/" + slug + ".mp4"));
        QCOMPARE(alerts.alerts(), QStringList());
    }

    // Missing files come in while the bar and the line show the progress; then the first
    // segment plays its file from the content folder and comes into view.
    void downloadsThenPlaysFromContentFolder() {
        // Slow enough that the line still has a time left once the speed has been measured.
        QVERIFY(mService.setOverride(
            QJsonObject{{"method", "GET"},
                        {"path", "/zunotv/education/1080p/dental-implants-explained.mp4"},
                        {"rate_bps", 60000}}));
        BackdropWindow* window =
            play({row("1", "dental-implants-explained", 50), row("3", "greeting-halloween"),
                  row("1", "dental-implants-explained")});
        QProgressBar* bar = window->findChild<QProgressBar*>("VideoDownloadProgressBar");
        QLabel* label = window->findChild<QLabel*>("DownloadingLabel");
        QVERIFY(bar && label);
        QTRY_VERIFY(bar->isVisible());
        QVERIFY(label->isVisible());
        // In bytes (thousandths of the whole) once both files have told their lengths; the
        // line gives the amounts with their unit, then the speed and the time left.
        QTRY_COMPARE_WITH_TIMEOUT(bar->maximum(), 1000, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(window->Downloads()->EndedCount(), 1, 5000); // a small greeting
        QVERIFY(bar->value() > 0 && bar->value() < 1000);
        static const QRegularExpression line(
            "^Downloading Content From Brenlow: \\d+\\.\\d MB of \\d+\\.\\d MB \u2014 "
            "\\d+(\\.\\d)? [kM]B/s, (less than a minute|about \\d+ min) left$");
        QTRY_VERIFY2_WITH_TIMEOUT(line.match(label->text()).hasMatch(), qPrintable(label->text()),
                                  15000);
        QCOMPARE(bar->geometry(), QRect(0, window->height() - 20, window->width(), 20));
        QVERIFY(mSteps.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(mSteps.size(), 1, 15000);
        QVERIFY(!bar->isVisible());
        QVERIFY(!label->isVisible());
        // The lengths the bar counted are the files' own.
        const qint64 onDisk = QFileInfo(folder() + "/dental-implants-explained.mp4").size() +
                              QFileInfo(folder() + "/greeting-halloween.mp4").size();
        QCOMPARE(window->Downloads()->FirstRoundTotal(), onDisk);
        QCOMPARE(window->Downloads()->FirstRoundReceived(), onDisk);
        QCOMPARE(window->Downloads()->MarkVideoIDsToDownload, QStringList{"greeting-halloween"});
        QStringList requested = assetRequests();
        requested.sort();
        QCOMPARE(requested, (QStringList{"/zunotv/education/1080p/dental-implants-explained.mp4",
                                         "/zunotv/marketing/1080p/greeting-halloween.mp4"}));

        ServiceVideoContainer* player = zuno(window);
        QVERIFY(player);
        QCOMPARE(mSteps[0].player.data(), player);
        QTRY_COMPARE(player->MovieStatus(), 2);
        QCOMPARE(player->MediaPlayer()->source(),
                 QUrl::fromLocalFile(folder() + "/dental-implants-explained.mp4"));
        QCOMPARE(player->MoviePlayerVolume(), 127);
        // Prepared out of sight, it is in view from its first frame, at the window's size.
        QCOMPARE(player->geometry(), QRect(QPoint(0, 0), window->size()));
        // The download step's token and the player's own (the next segment's may follow).
        QVERIFY(tokenRequests() >= 2);
        QVERIFY(!player->QRRendered());
        QVERIFY(!window->QRCodeWindow());
    }

    // A service video already in the content folder is opened while the download step waits
    // for its token, so it starts as soon as the step is done; it still starts no earlier, and
    // with the prepared player. A file past the 30-day rule is fetched again: nothing opens it
    // before the step.
    void cachedVideoPreparedDuringDownloadStep_data() {
        QTest::addColumn<bool>("stale");
        QTest::newRow("fresh") << false;
        QTest::newRow("older than 30 days") << true;
    }
    void cachedVideoPreparedDuringDownloadStep() {
        QFETCH(bool, stale);
        cache("dental-implants-explained", "education");
        const QString file = folder() + "/dental-implants-explained.mp4";
        if (stale) {
            QFile old(file);
            QVERIFY(old.open(QIODevice::ReadWrite));
            QVERIFY(old.setFileTime(QDateTime::currentDateTimeUtc().addDays(-31),
                                    QFileDevice::FileModificationTime));
        }
        // The download step's token comes late; the player's own comes at once.
        QVERIFY(mService.setOverride("GET", "/api/sas-token", -1, {}, 2000, false, 1));
        BackdropWindow* window = play({row("1", "dental-implants-explained")});
        QVERIFY(window->Downloads());
        QPointer<MovieContainer> atStepEnd;
        bool preparedAtStepEnd = false;
        connect(window->Downloads(), &ContentDownloads::Ready, this, [&] {
            atStepEnd = window->PreparedPlayer();
            preparedAtStepEnd = atStepEnd && atStepEnd->IsPrepared();
        });
        QTRY_COMPARE_WITH_TIMEOUT(mSteps.size(), 1, 15000);
        QCOMPARE(preparedAtStepEnd, !stale);
        QVERIFY(mSteps[0].player);
        if (!stale)
            QCOMPARE(mSteps[0].player.data(), atStepEnd.data());
        else
            QCOMPARE(assetRequests(),
                     QStringList{"/zunotv/education/1080p/dental-implants-explained.mp4"});
        QTRY_COMPARE(zuno(window)->MovieStatus(), 2);
    }

    // Local files only: the token is asked for, nothing is downloaded, nothing shows, and
    // playback starts at the first watcher tick.
    void localFilesOnly() {
        BackdropWindow* window = play({fileRow(Clips::Make(3))});
        QProgressBar* bar = window->findChild<QProgressBar*>("VideoDownloadProgressBar");
        QTRY_COMPARE(mSteps.size(), 1);
        QVERIFY(!bar->isVisible());
        QCOMPARE(bar->maximum(), 0);
        QCOMPARE(tokenRequests(), 1);
        QVERIFY(assetRequests().isEmpty());
        QVERIFY(window->FilePlayer());
    }

    // Escape with two of five finished: the window closes without an alert, the three partial
    // files go, the two finished ones stay.
    void escapeWithTwoOfFiveFinished() {
        AlertCapture alerts;
        const QStringList slugs{"brushing-flossing-basics", "crowns-bridges-care",
                                "teeth-whitening-options", "clear-aligners-adults",
                                "dental-sealants-children"};
        for (int i = 2; i < 5; ++i)
            QVERIFY(mService.setOverride(
                QJsonObject{{"method", "GET"},
                            {"path", "/zunotv/education/1080p/" + slugs[i] + ".mp4"},
                            {"rate_bps", 8000}}));
        QStringList rows;
        for (const QString& s : slugs)
            rows << row("1", s);
        BackdropWindow* window = play(rows);
        QProgressBar* bar = window->findChild<QProgressBar*>("VideoDownloadProgressBar");
        QTRY_COMPARE_WITH_TIMEOUT(window->Downloads()->EndedCount(), 2, 15000);
        QCOMPARE(window->Downloads()->StartedCount(), 5);
        QVERIFY(bar->isVisible() && bar->value() < bar->maximum());
        QTRY_COMPARE(QDir(folder()).entryList({"*.part"}, QDir::Files).size(), 3);
        // A skip while downloading is ignored: playback starts once, when they are done.
        tap(Qt::Key_Right);
        QVERIFY(mSteps.isEmpty());
        QTest::keyPress(window, Qt::Key_Escape);
        QTRY_VERIFY(!OpenPlayback());
        QCOMPARE(mEnded, 1);
        QCOMPARE(alerts.alerts(), QStringList());
        QStringList left = folderFiles();
        left.sort();
        QCOMPARE(left, (QStringList{slugs[0] + ".mp4", slugs[1] + ".mp4"}));
        QVERIFY(mSteps.isEmpty());
    }

    // A download dropped in the first round: the bar shows while the round runs, then the local
    // movie plays with no alert, and the loop goes on passing the service video over (not black)
    // while every try is dropped. Once the stand-in serves it, a retry brings it in whole and the
    // loop plays it.
    void droppedDownloadIsPassedOverThenJoins() {
        AlertCapture alerts;
        SystemLog::SetCapture(true);
        SystemLog::ClearCaptured();
        PlaybackTiming::SetGiveUpMs(3000);
        const QString asset = "/zunotv/education/1080p/gum-disease-health.mp4";
        QVERIFY(mService.setOverride("GET", asset, -1, {}, 1000, true));
        BackdropWindow* window = play({fileRow(Clips::Make(3)), row("1", "gum-disease-health")});
        QProgressBar* bar = window->findChild<QProgressBar*>("VideoDownloadProgressBar");
        QTRY_VERIFY(bar->isVisible());
        QCOMPARE(bar->maximum(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(mSteps.size(), 1, 15000);
        QCOMPARE(mSteps[0].row, 0);
        QVERIFY(window->FilePlayer());
        QVERIFY(!bar->isVisible());
        QCOMPARE(window->Downloads()->FailedCount(), 1);
        QCOMPARE(window->Problems(),
                 QStringList{"\u201ctitle\u201d could not be downloaded: Connection closed"});
        // Passed over: the local movie follows itself at once.
        QTRY_COMPARE_WITH_TIMEOUT(mSteps.size(), 2, 15000);
        QCOMPARE(mSteps[1].row, 0);
        QVERIFY(mSkipped.contains(1));
        QVERIFY(mSteps[1].at - mSteps[0].at < 4.5);
        QVERIFY(assetRequests().size() > 4); // tried again meanwhile

        // The stand-in serves it again (a reset forgets its tokens: sign in anew).
        QVERIFY(mService.reset());
        QString refresh;
        QVERIFY(mService.signIn(&mAccess, &refresh));
        TestPrefs::Store().Set(PrefKey::AccessToken, mAccess);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder() + "/gum-disease-health.mp4"), 30000);
        QVERIFY(QDir(folder()).entryList({"*.part"}, QDir::Files).isEmpty());
        const auto played = [this] {
            return std::any_of(mSteps.cbegin(), mSteps.cend(),
                               [](const Step& s) { return s.row == 1 && s.player; });
        };
        QTRY_VERIFY_WITH_TIMEOUT(played(), 30000);
        QVERIFY2(window->Problems().isEmpty(), qPrintable(window->Problems().join(" | ")));
        QVERIFY(OpenPlayback());
        QCOMPARE(alerts.alerts(), QStringList());
        // Logged once, however often it was tried; never as a segment that could not play.
        QCOMPARE(SystemLog::Captured().filter("\u201ctitle\u201d"),
                 QStringList{"\u201ctitle\u201d could not be downloaded: Connection closed"});
        SystemLog::SetCapture(false);
    }

    // A video that never arrives while the main window's playback runs: nothing opens over
    // playback; when it ends the main window comes back with one notice naming the video, which
    // blocks nothing.
    void noticeListsWhatFailedWhenPlaybackEnds() {
        AlertCapture alerts;
        PlaybackTiming::SetGiveUpMs(3000);
        QVERIFY(mService.setOverride("GET", "/zunotv/education/1080p/root-canal-treatment.mp4", -1,
                                     {}, 0, true));
        MainWindow* main = OpenWindow<MainWindow>() ? OpenWindow<MainWindow>()
                                                    : new MainWindow(mWindows.context());
        main->Document()->Playlist()->LoadPlaylistText(
            QStringList{fileRow(Clips::Make(3)),
                        row("1", "root-canal-treatment").replace("\ttitle\t", "\tRoot canal\t")}
                .join('\n'));
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QTest::mouseClick(main->findChild<QWidget*>("newPlayButton"), Qt::LeftButton);
        QPointer<BackdropWindow> window = OpenPlayback();
        QVERIFY(window);
        QSignalSpy skipped(window.data(), &BackdropWindow::SegmentSkipped);
        QTRY_VERIFY_WITH_TIMEOUT(window->FilePlayer(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!skipped.isEmpty(), 15000);
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(!main->isVisible());

        tap(Qt::Key_Escape);
        QTRY_VERIFY(!window);
        QTRY_VERIFY(main->isVisible());
        auto* notice = main->findChild<QMessageBox*>("PlaybackNotice");
        QVERIFY(notice);
        QTRY_VERIFY(notice->isVisible());
        QCOMPARE(notice->windowModality(), Qt::NonModal);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(notice->textFormat(), Qt::PlainText);
        QCOMPARE(notice->text(),
                 QString("Some videos could not be played or downloaded. Reelmont will try them "
                         "again.\n\n\u201cRoot canal\u201d could not be downloaded: Connection "
                         "closed"));
        QCOMPARE(alerts.alerts(), QStringList());
        // The main window answers while the notice is up; OK lets it go.
        QVERIFY(main->findChild<QWidget*>("newPlayButton")->isEnabled());
        QTest::mouseClick(notice->button(QMessageBox::Ok), Qt::LeftButton);
        QTRY_VERIFY(!main->findChild<QMessageBox*>("PlaybackNotice"));
        main->hide();
    }

    // A 401 for the token: the file in the folder is not played. Found while preparing, the
    // segment is passed over at once, not after the give-up time (the real ten seconds here).
    void tokenRefusedPassesOver() {
        SystemLog::SetCapture(true);
        SystemLog::ClearCaptured();
        cache("smile-club");
        QVERIFY(mService.setOverride("GET", "/api/sas-token", 401,
                                     R"({"message":"Unauthenticated."})"));
        const double opened = (Clock::System().MonotonicMs() / 1000.0);
        play({row("3", "smile-club"), fileRow(Clips::Make(3))});
        QTRY_COMPARE_WITH_TIMEOUT(mSteps.size(), 1, 5000);
        QCOMPARE(mSteps[0].row, 1);
        QVERIFY2(mSteps[0].at - opened < 5.0, qPrintable(QString::number(mSteps[0].at - opened)));
        QCOMPARE(mSkipped, QList<int>{0});
        QVERIFY(assetRequests().isEmpty());
        QVERIFY(tokenRequests() >= 2);
        // An answer, even a refusal, is no failure of the player: only the segment passed over
        // is logged, once.
        QCOMPARE(SystemLog::Captured(), QStringList{"\u201ctitle\u201d could not be played"});
        SystemLog::SetCapture(false);
    }

    // A token request that gets no answer is logged once, as a failed tick.
    void tokenUnansweredIsLogged() {
        SystemLog::SetCapture(true);
        SystemLog::ClearCaptured();
        PlaybackTiming::SetGiveUpMs(3000);
        cache("smile-club");
        play({fileRow(Clips::Make(3)), row("3", "smile-club")});
        // The download step's token is answered; the service segment's, asked while the movie
        // before it plays, is dropped unanswered.
        QTRY_COMPARE_WITH_TIMEOUT(mSteps.size(), 1, 10000);
        QCOMPARE(tokenRequests(), 1);
        QVERIFY(mService.setOverride("GET", "/api/sas-token", -1, {}, 0, true));
        QTRY_COMPARE_WITH_TIMEOUT(SystemLog::Captured().size(), 1, 10000);
        QCOMPARE(SystemLog::Captured().first(), QString("Connection closed. Error Code: 2"));
        SystemLog::SetCapture(false);
    }

    // Escape during a marketing segment closes its QR code with the playback window.
    void escapeClosesCode() {
        cache("guest-wifi-lounge");
        BackdropWindow* window =
            play({row("3", "guest-wifi-lounge", 100, wifiQR("WIFI:T:nopass;S:Lobby;;"))});
        QTRY_VERIFY_WITH_TIMEOUT(window->QRCodeWindow(), 10000);
        QPointer<QWidget> code(window->QRCodeWindow());
        QVERIFY(code->isVisible());
        tap(Qt::Key_Escape);
        QTRY_VERIFY(!OpenPlayback());
        QTRY_VERIFY(!code);
        QCOMPARE(mEnded, 1);
    }

    // A slug that is not a file name: no download, no address, given up like a missing video.
    void slugWithParentFolder() {
        PlaybackTiming::SetGiveUpMs(1000);
        QFile outside(QDir(folder()).filePath("../escape.mp4"));
        BackdropWindow* window =
            play({row("1", "../escape"), row("3", "../../x", 100, wifiQR("WIFI:T:WPA;S:a;P:b;;"))});
        // Neither plays: black for the give-up time, then both are tried again.
        QTRY_COMPARE_WITH_TIMEOUT(mSteps.size(), 2, 5000);
        QVERIFY(!mSteps[0].player && !mSteps[1].player);
        QVERIFY(mSkipped.count(0) >= 2 && mSkipped.count(1) >= 2);
        QVERIFY(assetRequests().isEmpty());
        QVERIFY(!outside.exists());
        QVERIFY(!window->QRCodeWindow());
    }

    // A marketing segment with a Wi-Fi code, on both video paths: the code shows over the video
    // at the computed place once the video plays, as part of the playback window, scans back to
    // the exact text from what the screen shows, and goes when the sequencer moves on.
    void wifiCodeFloatsOverMarketingVideo_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("raster") << "raster";
        QTest::newRow("gl") << "gl";
    }
    void wifiCodeFloatsOverMarketingVideo() {
        QFETCH(QString, path);
        qputenv("REELMONT_VIDEO_OUTPUT", path.toLatin1());
        PlaybackTiming::SetGiveUpMs(4000);
        cache("guest-wifi-lounge");
        const QString text = "WIFI:T:WPA;S:Harbourview Guest;P:floss&smile-2024;;";
        BackdropWindow* window =
            play({row("3", "guest-wifi-lounge", 100, wifiQR(text)), fileRow(Clips::Make(3))});
        QTRY_COMPARE(mSteps.size(), 1);
        ServiceVideoContainer* player = zuno(window);
        QVERIFY(player);
        // Shown with the segment's first frame.
        QVERIFY(mSteps[0].qr);
        QCOMPARE(window->QRCodeWindow(), mSteps[0].qr.data());
        QVERIFY(player->QRRendered());
        QTRY_COMPARE(player->MovieStatus(), 2);
        QCOMPARE(window->Stage()->View()->property("videoPath").toString(), path);
        auto* qr = qobject_cast<FloatingQRWindow*>(window->QRCodeWindow());
        QVERIFY(qr);
        // Part of the playback window: no window of its own to place, stack or focus.
        QCOMPARE(qr->parentWidget(), window);
        QVERIFY(!qr->isWindow());
        QVERIFY(qr->isVisible());
        QCOMPARE(window->geometry(), QGuiApplication::primaryScreen()->geometry());
        const QRect expected = QRPlacement::Place(window->rect(), 0.78, 0.08, 0.16);
        QCOMPARE(expected, QRect(1497, 86, 307, 307));
        QCOMPARE(qr->geometry(), expected);
        QCOMPARE(player->MoviePlayerVolume(), 255);
        QCOMPARE(qr->BackgroundColor(), QColor(0xF5F5F5));
        // What the X screen shows there: the code in its colours, over the video; and the video
        // around it.
        QImage shot;
        QTRY_VERIFY((shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                     ZbarDecode(shot.copy(expected)) == QStringList{text}));
        QCOMPARE(shot.pixelColor(expected.topLeft() + QPoint(3, 3)), QColor(0xF5F5F5));
        QCOMPARE(shot.pixelColor(expected.bottomRight() - QPoint(3, 3)), QColor(0xF5F5F5));
        QVERIFY(shot.pixelColor(expected.topLeft() - QPoint(4, 4)) != QColor(0xF5F5F5));
        QCOMPARE(ZbarDecode(qr->Picture()), QStringList{text});
        // The playback window keeps the keyboard.
        QCOMPARE(QGuiApplication::focusWindow(), window->windowHandle());

        // Opened once per player.
        QTest::qWait(300);
        QCOMPARE(window->QRCodeWindow(), qr);

        // The clip ends, the give-up time passes, the next segment's first frame shows: the code
        // has gone by then, not before the step.
        QPointer<QWidget> guard(qr);
        QSignalSpy stepping(window, &BackdropWindow::SegmentStarted);
        while (stepping.isEmpty()) {
            QVERIFY(guard && guard->isVisible());
            QVERIFY((Clock::System().MonotonicMs() / 1000.0) - mSteps[0].at < 10);
            stepping.wait(20);
        }
        QCOMPARE(mSteps.size(), 2);
        QVERIFY(!mSteps[1].qr);
        QTRY_VERIFY(!guard);
        QVERIFY(!window->QRCodeWindow());
    }

    // Previews in the main window stream the 1080p file of the right folder with a token, never
    // show a code or move, and follow the volume slider at once.
    void previewsStreamAndFollowTheSlider() {
        PlaybackTiming::SetGiveUpMs(3000);
        MainWindow* main = OpenWindow<MainWindow>() ? OpenWindow<MainWindow>()
                                                    : new MainWindow(mWindows.context());
        main->Document()->Playlist()->LoadPlaylistText(
            QStringList{row("1", "teeth-whitening-options", 80),
                        row("3", "aligner-open-house", 100,
                            {"2", "0.5", "0.5", "0.2", "2961478", "15658734", "WIFI:S:x;;"})}
                .join('\n'));
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        PreviewPane* pane = main->previewPane();
        QSlider* slider = main->findChild<QSlider*>("VolumeSlider");
        QVERIFY(pane && slider);

        main->Document()->SelectRow(0);
        QTest::mouseClick(pane, Qt::LeftButton, {}, QPoint(100, 100));
        auto* preview = qobject_cast<ServiceVideoContainer*>(pane->ServiceVideoPlayer());
        QVERIFY(preview);
        QVERIFY(preview->IsPreview());
        QTRY_COMPARE_WITH_TIMEOUT(preview->MovieStatus(), 2, 8000);
        QCOMPARE(preview->geometry(), pane->PictureRect());
        QCOMPARE(preview->MoviePlayerVolume(), 204);
        QCOMPARE(assetRequests(),
                 QStringList{"/zunotv/education/1080p/teeth-whitening-options.mp4"});
        QCOMPARE(tokenRequests(), 1);
        QVERIFY(preview->Stream()->url().query().contains("sig="));
        slider->setValue(40);
        QCOMPARE(preview->MoviePlayerVolume(), 102);
        QCOMPARE(main->Document()->Playlist()->Cell(0, Segment::Volume), "40");
        QTest::qWait(700);
        QCOMPARE(preview->geometry(), pane->PictureRect());
        QVERIFY(!OpenPlayback());

        QVERIFY(mService.clearLog());
        main->Document()->SelectRow(1);
        QTRY_VERIFY(!pane->ServiceVideoPlayer());
        QTest::mouseClick(pane, Qt::LeftButton, {}, QPoint(100, 100));
        preview = qobject_cast<ServiceVideoContainer*>(pane->ServiceVideoPlayer());
        QVERIFY(preview);
        QVERIFY(preview->Marketing());
        QCOMPARE(preview->QRType(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(preview->MovieStatus(), 2, 8000);
        QCOMPARE(assetRequests(), QStringList{"/zunotv/marketing/1080p/aligner-open-house.mp4"});
        QTest::qWait(300);
        QVERIFY(!preview->QRRendered());
        QVERIFY(QApplication::topLevelWidgets().size() > 0);
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<FloatingQRWindow*>(w) || !w->isVisible());
        // At its end the preview closes itself.
        QPointer<ServiceVideoContainer> guard(preview);
        QTRY_VERIFY_WITH_TIMEOUT(!guard, 8000);

        // A stream that never starts leaves the preview in place, empty, until its owner acts.
        main->Document()->Playlist()->SetCell(0, Segment::Source, "no-such-video");
        main->Document()->SelectRow(0);
        QTest::mouseClick(pane, Qt::LeftButton, {}, QPoint(100, 100));
        guard = qobject_cast<ServiceVideoContainer*>(pane->ServiceVideoPlayer());
        QVERIFY(guard);
        QTest::qWait(4000);
        QVERIFY(guard);
        QCOMPARE(guard->MovieStatus(), 1);
        main->Document()->SelectRow(1);
        QTRY_VERIFY(!guard);

        // A stream that fails (not a video) is no end of the video either: it stays too.
        PlaybackTiming::SetGiveUpMs(500);
        QVERIFY(mService.setOverride(
            QJsonObject{{"method", "GET"},
                        {"path", "/zunotv/marketing/1080p/aligner-open-house.mp4"},
                        {"status", 200},
                        {"body", QString(4096, QLatin1Char('x'))},
                        {"content_type", "video/mp4"}}));
        main->Document()->SelectRow(1);
        QTest::mouseClick(pane, Qt::LeftButton, {}, QPoint(100, 100));
        guard = qobject_cast<ServiceVideoContainer*>(pane->ServiceVideoPlayer());
        QVERIFY(guard);
        QTRY_COMPARE_WITH_TIMEOUT(guard->MovieStatus(), 3, 10000);
        QTest::qWait(1500); // three give-up times
        QVERIFY(guard);
        main->Document()->SelectRow(0);
        QTRY_VERIFY(!guard);
        main->hide();
    }

    // The right arrow during a marketing segment closes its code with the player.
    void skipClosesCode() {
        cache("guest-wifi-lounge");
        const QString text = "https://harbourview-dental.example/wifi";
        BackdropWindow* window = play({row("3", "guest-wifi-lounge", 100,
                                           {"1", "0.1", "0.1", "0.2", "#000000", "#FFD400", text}),
                                       row("3", "smile-club", 100, wifiQR(text))});
        QTRY_COMPARE(mSteps.size(), 1);
        QTRY_VERIFY(window->QRCodeWindow());
        QPointer<QWidget> first(window->QRCodeWindow());
        QPointer<PlayerContainer> firstPlayer(window->ServiceVideoPlayer());
        tap(Qt::Key_Right);
        QTRY_COMPARE(mSteps.size(), 2);
        QTRY_VERIFY(!first);
        QTRY_VERIFY(!firstPlayer);
        // The next player (its file was downloaded on opening) opens a code of its own.
        QTRY_VERIFY(window->QRCodeWindow());
        QVERIFY(window->QRCodeWindow() != first.data());
        QCOMPARE(assetRequests(), QStringList{"/zunotv/marketing/1080p/smile-club.mp4"});
    }
};

REELMONT_TEST_MAIN(ServiceVideoPlaybackTest)
#include "tst_ServiceVideoPlayback.moc"
