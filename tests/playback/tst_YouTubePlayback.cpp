#include "account/UserAuthenticator.h"
#include "base/Clock.h"
#include "base/Prefs.h"
#include "base/ServiceSettings.h"
#include "base/SystemLog.h"
#include "editor/MainWindow.h"
#include "editor/PreviewPane.h"
#include "editor/SegmentsList.h"
#include "playback/BackdropWindow.h"
#include "playback/PlaybackTiming.h"
#include "playback/YouTubeContainer.h"
#include "playlist/PlaylistDocument.h"
#include "playlist/PlaylistModel.h"
#include "support/Clips.h"
#include "support/CounterScreen.h"
#include "support/DemoService.h"
#include "support/OpenPlayback.h"
#include "support/OpenWindow.h"
#include "support/TestMain.h"
#include "support/TestWindows.h"
#include "support/WebEngineProcesses.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QJsonObject>
#include <QMediaPlayer>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <csignal>

using namespace Qt::StringLiterals;

// The YouTube player in the playback window and in the preview, showing the stand-in's player
// page in a real web view under X. The web engine is heavy: each test plays as little as it can.
class YouTubePlaybackTest : public QObject {
    Q_OBJECT
    DemoService mService;
    // The main window's sign-in and menu; the playback windows opened here share the sign-in.
    TestWindows mWindows{mService.context()};
    UserAuthenticator& mSignIn = mWindows.authenticator();
    struct Step {
        int row;
        double at;
        QPointer<PlayerContainer> player;
    };
    QList<Step> mSteps;
    // Titles each YouTube player saw, with when (seconds after it was embedded).
    QList<QPair<QString, double>> mTitles;

    static QString row(const QString& kind, const QString& source, int volume = 100) {
        return QStringList{kind, source, QString(), u"title"_s, QString::number(volume)}.join(
            QLatin1Char('\t'));
    }
    static QString movieRow() {
        return row(u"0"_s, QUrl::fromLocalFile(Clips::Make(0.5)).toString());
    }
    // A player page of our own for every /youtube/ address: the script picks what to report by
    // the video ID in the address.
    bool pageOverride(const QString& script) {
        const QString page = u"<html><head><title>LOADING</title></head><body bgcolor=black>"
                             "<script>var id = location.pathname.split('/')[2];\n"_s +
                             script + u"</script></body></html>"_s;
        return mService.setOverride(QJsonObject{{u"path"_s, u"/youtube/*"_s},
                                                {u"status"_s, 200},
                                                {u"body"_s, page},
                                                {u"content_type"_s, u"text/html"_s}});
    }
    QJsonObject pageRequest(int index = 0) {
        QList<QJsonObject> pages;
        for (const QJsonValue& entry : mService.requestLog())
            if (entry.toObject().value(u"path"_s).toString().startsWith(u"/youtube/"_s))
                pages << entry.toObject();
        return pages.value(index);
    }
    void watchTitles(YouTubeContainer* player) {
        mTitles.clear();
        connect(player->HTMLViewer1()->page(), &QWebEnginePage::titleChanged, this,
                [this, player](const QString& title) {
                    mTitles << qMakePair(title, (Clock::System().MonotonicMs() / 1000.0) -
                                                    (player->StartMs() / 1000.0));
                });
    }
    PlaylistModel mPlaylist;
    BackdropWindow* play(const QStringList& rows) {
        mPlaylist.LoadPlaylistText(rows.join(QLatin1Char('\n')));
        BackdropWindow* window =
            OpenPlayback() ? OpenPlayback() : new BackdropWindow(mService.context(), mSignIn);
        connect(window, &BackdropWindow::SegmentStarted, this,
                [this](int row, PlayerContainer* player) {
                    mSteps << Step{row, (Clock::System().MonotonicMs() / 1000.0), player};
                    if (auto* youTube = qobject_cast<YouTubeContainer*>(player))
                        watchTitles(youTube);
                });
        window->Play(&mPlaylist);
        return window;
    }
    QString titles() const {
        QStringList seen;
        for (const auto& [title, at] : mTitles)
            seen << QStringLiteral("%1 at %2 s").arg(title).arg(at, 0, 'f', 2);
        return u"titles: "_s + seen.join(u", "_s);
    }
    static YouTubeContainer* youTube(BackdropWindow* window) {
        return qobject_cast<YouTubeContainer*>(window->YouTubePlayer());
    }

private slots:
    void initTestCase() {
        qRegisterMetaType<PlayerContainer*>();
        QVERIFY2(mService.start(QDir::homePath()), qPrintable(mService.errorString()));
        QCOMPARE(mService.context().settings.serviceHost, mService.host());
        TestPrefs::Fresh();
        MainWindow::SetQuitFunction([] {});
        QVERIFY(!Clips::Make(0.5).isEmpty());
        // The stand-in makes its clips on first use, and the web engine and the movie player
        // start up on first use: all before the clock of any player runs.
        { QMediaPlayer movies; }
        for (const QString& id : {u"hT5mK2pQx9A"_s, u"Kp4Wd8sNe2Q"_s})
            QCOMPARE(mService.request("GET", u"/youtube-media/"_s + id + u".mp4"_s).status, 200);
        QWebEngineView warmUp;
        warmUp.setHtml(u"<title>warm</title>"_s);
        QTRY_COMPARE_WITH_TIMEOUT(warmUp.title(), u"warm"_s, 30000);
    }
    void init() {
        mSteps.clear();
        mTitles.clear();
        QVERIFY(mService.reset());
        QString access;
        QString refresh;
        QVERIFY(mService.signIn(&access, &refresh));
        TestPrefs::Store().Set(PrefKey::AccessToken, access);
        QVERIFY(mService.clearLog());
    }
    void cleanup() {
        if (BackdropWindow* window = OpenPlayback())
            window->close();
        QTRY_VERIFY(!OpenPlayback());
        if (MainWindow* main = OpenWindow<MainWindow>())
            main->Document()->SelectNone();
        QTRY_COMPARE(PlayerContainer::LiveCount(), 0);
        PlaybackTiming::SetGiveUpMs(10000);
        SystemLog::SetCapture(false);
    }

    // The stand-in's page with its real 15-second video: out of view at first, the page (volume
    // 80, no controls) 2.5 s after embedding, in view once it has loaded; while the
    // title is "PLAYING" the segment goes on; when it leaves "PLAYING" (and the give-up
    // time has passed) the next segment starts, and the page's process ends with the player.
    void playsThenHandsBack() {
        // The rule's own test is below; here it only has to outlast a slow start of the page on
        // a busy machine.
        PlaybackTiming::SetGiveUpMs(15000);
        BackdropWindow* window = play({row(u"2"_s, u"Kp4Wd8sNe2Q"_s, 80), movieRow()});
        QTRY_COMPARE_WITH_TIMEOUT(mSteps.size(), 1, 10000);
        QPointer<YouTubeContainer> player = youTube(window);
        QVERIFY(player);
        QCOMPARE(mSteps[0].player.data(), player.data());
        QCOMPARE(player->VideoID(), u"Kp4Wd8sNe2Q"_s);
        QVERIFY(player->geometry().top() < 0);
        QCOMPARE(player->LoadTimer()->interval(), 2000);
        QCOMPARE(player->StatusCheckTimer()->interval(), 100);
        QCOMPARE(player->RepositionTimer()->interval(), 500);
        // The start page says READY until the player page replaces it, all out of view.
        QTRY_COMPARE_WITH_TIMEOUT(player->YouTubeStatus(), u"READY"_s, 5000);
        QVERIFY(player->geometry().top() < 0);
        QTRY_COMPARE_WITH_TIMEOUT(player->geometry(), QRect(QPoint(0, 0), window->size()), 10000);
        QCOMPARE(player->HTMLViewer1()->geometry(), player->rect());

        QTRY_VERIFY_WITH_TIMEOUT(!player || YouTubeContainer::IsPlaying(player->YouTubeStatus()),
                                 15000);
        QVERIFY2(player, qPrintable(titles()));
        const QJsonObject page = pageRequest();
        QCOMPARE(page.value(u"path"_s).toString(), u"/youtube/Kp4Wd8sNe2Q/80"_s);
        QCOMPARE(page.value(u"query"_s).toString(), QString());
        QCOMPARE(player->PlayerPageAddress().toString(),
                 u"https://"_s + mService.host() + u"/youtube/Kp4Wd8sNe2Q/80"_s);
        const qint64 renderer = player->HTMLViewer1()->page()->renderProcessPid();
        QVERIFY(renderer > 0);
        QVERIFY(mSteps.size() == 1);

        // The clip ends: the title leaves "PLAYING" and the movie segment follows.
        QTRY_COMPARE_WITH_TIMEOUT(mSteps.size(), 2, 30000);
        QCOMPARE(mSteps[1].row, 1);
        QVERIFY(!player);
        QVERIFY(!window->YouTubePlayer());
        double left = -1;
        bool played = false;
        for (const auto& [title, at] : mTitles) {
            if (YouTubeContainer::IsPlaying(title))
                played = true;
            else if (played && left < 0)
                left = at;
        }
        QVERIFY(played);
        QVERIFY2(left > 15.0, qPrintable(titles())); // the black start page, then the clip
        const double after = mSteps[1].at - (mSteps[0].at + qMax(left, 15.0));
        // Normally about a tick and a step later; the bound only leaves room for a busy
        // machine.
        QVERIFY2(after >= 0 && after < 3.0, qPrintable(QString::number(after) + titles()));
        // The page's process goes with the player.
        QTRY_VERIFY_WITH_TIMEOUT(!WebEngineProcesses::Running(renderer), 10000);
    }

    // The ten seconds after embedding: a page that reports "PLAYING" only after 12 s is given up
    // at 10 s; a page that reports "playing" in lower case keeps playing past them.
    void titleRules() {
        QVERIFY(pageOverride(u"if (id == 'lateStart01') {\n"
                             "  setTimeout(function () { document.title = 'PLAYING'; }, 9500);\n"
                             "} else {\n"
                             "  document.title = 'playing';\n"
                             "  setTimeout(function () { document.title = 'stopped'; }, 10000);\n"
                             "}\n"_s));
        play({row(u"2"_s, u"lateStart01"_s), row(u"2"_s, u"lowerCase01"_s), movieRow()});
        QTRY_COMPARE_WITH_TIMEOUT(mSteps.size(), 2, 20000);
        const double gaveUp = mSteps[1].at - mSteps[0].at;
        QVERIFY2(gaveUp >= 10.0 && gaveUp < 12.0, qPrintable(QString::number(gaveUp)));
        for (const auto& entry : std::as_const(mTitles))
            QVERIFY(!YouTubeContainer::IsPlaying(entry.first));

        QTRY_COMPARE_WITH_TIMEOUT(mSteps.size(), 3, 20000);
        const double played = mSteps[2].at - mSteps[1].at;
        QVERIFY2(played > 12.0, qPrintable(QString::number(played)));
        QCOMPARE(mSteps[2].row, 2);
    }

    // A preview shows the page's controls; a volume the viewer sets there goes into the selected
    // row's Volume, "PLAYING" writes nothing, and the preview never ends by itself. The page may
    // not go elsewhere nor open windows. A page process that dies is one line in the log.
    void preview() {
        PlaybackTiming::SetGiveUpMs(300); // a preview that gave up would be gone at once
        QVERIFY(pageOverride(u"document.title = 'PLAYING';\n"
                             "setTimeout(function () {\n"
                             "  document.title = '35';\n"
                             "  window.open('/popup');\n"
                             "  setTimeout(function () { location.href = '/elsewhere'; }, 200);\n"
                             "}, 1500);\n"_s));
        SystemLog::SetCapture(true);
        SystemLog::ClearCaptured();
        MainWindow* main = OpenWindow<MainWindow>() ? OpenWindow<MainWindow>()
                                                    : new MainWindow(mWindows.context());
        PlaylistDocument* list = main->Document();
        list->Playlist()->LoadPlaylistText(
            QStringList{row(u"2"_s, u"hT5mK2pQx9A"_s, 80), movieRow()}.join(QLatin1Char('\n')));
        main->show();
        list->SelectRow(0);
        PreviewPane* pane = main->findChild<PreviewPane*>(u"PreviewBox"_s);
        QVERIFY(pane);
        pane->ShowSegment(0);
        QPointer<YouTubeContainer> player = qobject_cast<YouTubeContainer*>(pane->YouTubePlayer());
        QVERIFY(player);
        QVERIFY(player->IsPreview());
        QCOMPARE(player->geometry(), pane->PictureRect());

        QTRY_VERIFY_WITH_TIMEOUT(player->YouTubeStatus() == u"PLAYING"_s, 15000);
        const QJsonObject page = pageRequest();
        QCOMPARE(page.value(u"path"_s).toString(), u"/youtube/hT5mK2pQx9A/80"_s);
        QCOMPARE(page.value(u"query"_s).toString(), u"controls=1"_s);
        QTest::qWait(400);
        QCOMPARE(list->Playlist()->Cell(0, Segment::Volume), u"80"_s);

        QTRY_COMPARE_WITH_TIMEOUT(list->Playlist()->Cell(0, Segment::Volume), u"35"_s, 5000);
        QCOMPARE(list->Playlist()->Cell(1, Segment::Volume), u"100"_s);
        QTest::qWait(600);
        QVERIFY(player);
        QCOMPARE(player->YouTubeStatus(), u"35"_s);
        QCOMPARE(mService.requestedPaths(u"/popup"_s), QStringList());
        QCOMPARE(mService.requestedPaths(u"/elsewhere"_s), QStringList());
        QCOMPARE(player->HTMLViewer1()->url(), player->PlayerPageAddress());

        const qint64 renderer = player->HTMLViewer1()->page()->renderProcessPid();
        QVERIFY(renderer > 0);
        QVERIFY(::kill(pid_t(renderer), SIGKILL) == 0);
        QTRY_COMPARE_WITH_TIMEOUT(SystemLog::Captured().size(), 1, 5000);
        QVERIFY2(SystemLog::Captured().first().startsWith(
                     u"The web page process of the YouTube player was killed. Error Code: "_s),
                 qPrintable(SystemLog::Captured().first()));
        QTest::qWait(300);
        QCOMPARE(SystemLog::Captured().size(), 1);
        QVERIFY(player);

        // Another selection ends the preview.
        list->SelectRow(1);
        QTRY_VERIFY(!player);
        main->hide();
    }

    // The player page raises every dialog it can, from the page and from an inner frame, and
    // after a click a file picker, full screen and leaving the page: nothing opens over
    // playback, each is answered as the player decides, and the segment plays and ends as the
    // page's titles say.
    void pageDialogsNeverShow() {
        QVERIFY(mService.setYouTubeDialogs({u"alert"_s, u"confirm"_s, u"prompt"_s, u"frame"_s,
                                            u"camera"_s, u"notifications"_s, u"beforeunload"_s,
                                            u"click"_s}));
        const auto dialogShown = [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<QDialog*>(w) && w->isVisible())
                    return true;
            return false;
        };
        const auto notes = [this] {
            QMap<QString, QString> answers;
            for (const QJsonValue& entry : mService.requestLog()) {
                const QJsonObject request = entry.toObject();
                if (request.value(u"path"_s).toString() != u"/youtube-note"_s)
                    continue;
                const QUrlQuery query(request.value(u"query"_s).toString());
                for (const auto& [what, answer] : query.queryItems(QUrl::FullyDecoded))
                    answers[what] = answer;
            }
            return answers;
        };
        BackdropWindow* window = play({row(u"2"_s, u"hT5mK2pQx9A"_s), movieRow()});
        QTRY_COMPARE_WITH_TIMEOUT(mSteps.size(), 1, 10000);
        QPointer<YouTubeContainer> player = youTube(window);
        QVERIFY(player);
        QTRY_VERIFY_WITH_TIMEOUT(!player || YouTubeContainer::IsPlaying(player->YouTubeStatus()),
                                 15000);
        QVERIFY2(player, qPrintable(titles()));
        QVERIFY(!dialogShown());
        QTRY_VERIFY_WITH_TIMEOUT(notes().size() >= 6, 5000);

        // A user's click on the page allows what a page alone may not do.
        QWidget* view = player->HTMLViewer1()->focusProxy();
        QVERIFY(view);
        QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(notes().contains(u"fullscreen"_s), 5000);

        QTRY_COMPARE_WITH_TIMEOUT(mSteps.size(), 2, 20000);
        QVERIFY(!dialogShown());
        const QMap<QString, QString> answers = notes();
        QCOMPARE(answers.value(u"alert"_s), u"returned"_s);
        QCOMPARE(answers.value(u"frame"_s), u"frame-alert-returned"_s);
        QCOMPARE(answers.value(u"confirm"_s), u"false"_s);
        QCOMPARE(answers.value(u"prompt"_s), u"null"_s);
        QVERIFY2(answers.value(u"camera"_s).startsWith(u"refused"_s),
                 qPrintable(answers.value(u"camera"_s)));
        QCOMPARE(answers.value(u"notifications"_s), u"resolved denied"_s);
        QCOMPARE(answers.value(u"click"_s), u"received"_s);
        QCOMPARE(answers.value(u"file"_s), u"asked"_s); // no file chosen
        QVERIFY2(answers.value(u"fullscreen"_s).startsWith(u"refused"_s),
                 qPrintable(answers.value(u"fullscreen"_s)));
        // The page did not leave: the player's page stayed until its end.
        QCOMPARE(mService.requestedPaths(u"/youtube/elsewhere"_s), QStringList());
        // "PLAYING" while the clip played; the segment ended once the title left it and the
        // give-up time had passed (how soon after depends on the machine's load).
        double left = -1;
        bool played = false;
        for (const auto& [title, at] : std::as_const(mTitles)) {
            if (YouTubeContainer::IsPlaying(title))
                played = true;
            else if (played && left < 0)
                left = at;
        }
        QVERIFY2(played && left > 0, qPrintable(titles()));
        const double lasted = mSteps[1].at - mSteps[0].at;
        QVERIFY2(lasted >= 10.0 && lasted >= left, qPrintable(QString::number(lasted) + titles()));
        QCOMPARE(mSteps[1].row, 1);
        QVERIFY(!player);
    }

    // The start page comes from memory: no file in the temporary folder, no file address. What
    // the player page writes to its console stays out of the program's output (the journal).
    void startPageFromMemoryAndConsoleKeptOut() {
        static QStringList probes;
        static QtMessageHandler previous = nullptr;
        probes.clear();
        previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
                if (message.contains(u"console-probe"_s))
                    probes << message;
                else if (previous)
                    previous(type, context, message);
            });
        const auto restore = qScopeGuard([] { qInstallMessageHandler(previous); });
        QVERIFY(pageOverride(u"console.error('console-probe error');\n"
                             "console.log('console-probe log');\n"
                             "document.title = 'PLAYING';\n"_s));
        const QStringList pagesBefore = QDir::temp().entryList({u"*.html"_s}, QDir::Files);

        BackdropWindow* window = play({row(u"2"_s, u"hT5mK2pQx9A"_s), movieRow()});
        QTRY_COMPARE_WITH_TIMEOUT(mSteps.size(), 1, 10000);
        QPointer<YouTubeContainer> player = youTube(window);
        QVERIFY(player);
        const auto startShown = [this] {
            for (const auto& entry : std::as_const(mTitles))
                if (entry.first == u"READY"_s)
                    return true;
            return false;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(startShown(), qPrintable(titles()), 10000);
        QVERIFY2(player->HTMLViewer1()->url().scheme() != u"file"_s,
                 qPrintable(player->HTMLViewer1()->url().toString()));
        QCOMPARE(QDir::temp().entryList({u"*.html"_s}, QDir::Files), pagesBefore);

        QTRY_VERIFY_WITH_TIMEOUT(player && YouTubeContainer::IsPlaying(player->YouTubeStatus()),
                                 15000);
        // One more console line, and its script's answer: the lines came before it.
        bool answered = false;
        player->HTMLViewer1()->page()->runJavaScript(
            u"console.warn('console-probe warn'); 1"_s,
            [&answered](const QVariant&) { answered = true; });
        QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
        QVERIFY2(probes.isEmpty(), qPrintable(probes.join(u" | "_s)));
    }

    // A player page that cannot load is a failed segment: the player never comes into view, the
    // screen keeps the movie before (never the engine's or the server's error page, never
    // black) until the next movie's first frame, which follows at once rather than at the
    // give-up time; the notice lists it once, and the log says it once, however often the loop
    // comes round.
    void failedPageNeverShown_data() {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("reason");
        QTest::newRow("error status")
            << QJsonObject{{u"path"_s, u"/youtube/*"_s},
                           {u"status"_s, 500},
                           {u"body"_s, u"<html><body bgcolor=white>Server error</body></html>"_s},
                           {u"content_type"_s, u"text/html"_s}}
            << u"(the server answered with status 500)"_s;
        QTest::newRow("no answer")
            << QJsonObject{{u"path"_s, u"/youtube/*"_s}, {u"drop"_s, true}}
            << u"(the server gave no usable answer: net::ERR_EMPTY_RESPONSE)"_s;
    }
    void failedPageNeverShown() {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, reason);
        QVERIFY(mService.setOverride(answer));
        SystemLog::SetCapture(true);
        SystemLog::ClearCaptured();
        PlaybackTiming::SetGiveUpMs(15000);
        const auto counter = [](int colour) {
            return row(u"0"_s, QUrl::fromLocalFile(Clips::Counter(1, colour)).toString());
        };
        BackdropWindow* window = play({counter(0), row(u"2"_s, u"hT5mK2pQx9A"_s), counter(1)});
        QTRY_COMPARE_WITH_TIMEOUT(mSteps.size(), 2, 15000);

        // Anything that is neither counter clip nor black (an error page) is a fault. Black is
        // counted in samples in a row: one lone black sample was seen once in six runs as the
        // web view joined the window (its native surface made anew), so a flash is tolerated
        // and a gap is not.
        QStringList faults;
        int blackRun = 0;
        int longestBlack = 0;
        bool inView = false;
        int lastColour = -2;
        QTimer sampler;
        sampler.setInterval(5);
        connect(&sampler, &QTimer::timeout, this, [&] {
            if (auto* player = youTube(window); player && player->geometry().top() >= 0)
                inView = true;
            const CounterScreen::Seen seen = CounterScreen::ReadScreen();
            blackRun = seen.colour == -1 ? blackRun + 1 : 0;
            longestBlack = std::max(longestBlack, blackRun);
            if (seen.colour != -1 && seen.colour != 0 && seen.colour != 1 && faults.size() < 5)
                faults << u"screen %1 at step %2, %3 s in"_s.arg(seen.colour)
                              .arg(mSteps.size())
                              .arg(Clock::System().MonotonicMs() / 1000.0 - mSteps.last().at);
            lastColour = seen.colour;
        });
        sampler.start();
        // Twice round the loop: two failed pages.
        QTRY_COMPARE_WITH_TIMEOUT(mSteps.size(), 6, 40000);
        QTRY_COMPARE(lastColour, 1);
        sampler.stop();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u", "_s)));
        QVERIFY2(longestBlack <= 2, qPrintable(QString::number(longestBlack)));
        QVERIFY(!inView);
        for (int i : {1, 4}) {
            QCOMPARE(mSteps[i].row, 1);
            const double lasted = mSteps[i + 1].at - mSteps[i].at;
            QVERIFY2(lasted < 8.0, qPrintable(QString::number(lasted)));
        }
        const QStringList problems = window->Problems();
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems[0].startsWith(u"\u201ctitle\u201d could not be played: its YouTube page "
                                        "did not load ("_s) &&
                     problems[0].endsWith(reason),
                 qPrintable(problems[0]));
        int logged = 0;
        for (const QString& line : SystemLog::Captured())
            logged += line.contains(u"YouTube page did not load"_s);
        QCOMPARE(logged, 1);
    }

    // Without the settings' extra CA the web engine meets a server it cannot trust: the page is
    // refused, never requested, and the segment is given up.
    void untrustedServerRefused() {
        QFile settings(ServiceSettings::DefaultPath());
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QByteArray trusted = settings.readAll();
        settings.close();
        QJsonObject untrusted = QJsonDocument::fromJson(trusted).object();
        untrusted.remove(u"extra_ca_file"_s);
        QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write(QJsonDocument(untrusted).toJson());
        settings.close();
        mService.context().settings = ServiceSettings::FromFile(ServiceSettings::DefaultPath());
        PlaybackTiming::SetGiveUpMs(4000);

        play({row(u"2"_s, u"hT5mK2pQx9A"_s), movieRow()});
        QTRY_COMPARE_WITH_TIMEOUT(mSteps.size(), 2, 15000);
        QVERIFY(pageRequest().isEmpty());
        for (const auto& entry : std::as_const(mTitles))
            QVERIFY(!YouTubeContainer::IsPlaying(entry.first));

        QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write(trusted);
        settings.close();
        mService.context().settings = ServiceSettings::FromFile(ServiceSettings::DefaultPath());
    }
};

REELMONT_TEST_MAIN(YouTubePlaybackTest)
#include "tst_YouTubePlayback.moc"
