/*
 * Tests the main window's update check against a local demo service, where each test sets the
 * answer to the version request. A test overrides that one GET route and opens a main window,
 * which starts a check. It then waits until the check object is gone from the window's children.
 * After that it inspects the update corner widgets, the captured alerts, the system log or the
 * service's request log. Web pages the window opens go to a URL handler registered in initTestCase
 * and are collected in a list instead of reaching a browser. The service, the stored preferences
 * and any open window outlive a single test, so init resets the service and cleanup closes the
 * window.
 */
#include "account/UserAuthenticator.h"
#include "app/App.h"
#include "base/Prefs.h"
#include "base/ServiceSettings.h"
#include "base/SystemLog.h"
#include "editor/MainWindow.h"
#include "editor/SegmentsList.h"
#include "net/CheckForUpdates.h"
#include "support/AlertCapture.h"
#include "support/DemoService.h"
#include "support/OpenWindow.h"
#include "support/TestMain.h"
#include "support/TestWindows.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

// The update check of the main window against the service stand-in: what the service's version
// answer makes the window show, which page "Download" opens, and silence on every failure.
class TestUpdateCheck : public QObject {
    Q_OBJECT
    DemoService mService;
    // Built from the service's context, so it relies on mService being declared, and therefore
    // constructed, before it.
    TestWindows mWindows{mService.context()};
    // Every URL handed to QDesktopServices for the https scheme lands here through openUrl; init
    // empties it.
    QList<QUrl> mOpened;

    // Compact JSON bytes, used as the body the service returns for the version request.
    static QByteArray version(const QJsonObject& answer) {
        return QJsonDocument(answer).toJson(QJsonDocument::Compact);
    }
    // The version numbers default to 2.2.0. The rows below show that only the build number decides
    // whether an update is offered: build 299 with version 9.9.9 is not offered, while build 1000
    // with version 1.0.0 is.
    static QJsonObject answer(int build, const QString& url, int major = 2, int minor = 2,
                              int bug = 0) {
        return {{QStringLiteral("major"), major},
                {QStringLiteral("minor"), minor},
                {QStringLiteral("bug"), bug},
                {QStringLiteral("build"), build},
                {QStringLiteral("url"), url}};
    }
    // Replaces the service's reply to the version request with this status and body; the returned
    // flag says whether the override was accepted.
    bool answerVersion(int status, const QByteArray& body) {
        return mService.setOverride(QStringLiteral("GET"), QStringLiteral("/api/ztvversion"),
                                    status, QString::fromUtf8(body));
    }
    // Any of the three may be null if the window lacks a widget of that name.
    static QList<QWidget*> corner(MainWindow* w) {
        return {w->findChild<QWidget*>(QStringLiteral("UpdateIcon")),
                w->findChild<QWidget*>(QStringLiteral("UpdateLabel")),
                w->findChild<QWidget*>(QStringLiteral("UpdateButton"))};
    }
    // True only if all three corner widgets exist and none is hidden, so one missing widget reads
    // as "not shown".
    static bool cornerShown(MainWindow* w) {
        for (QWidget* c : corner(w))
            if (!c || c->isHidden())
                return false;
        return true;
    }
    // A check is over once its connection is gone (it deletes itself when answered or failed).
    static bool checkRunning(MainWindow* w) { return w->findChild<CheckForUpdates*>() != nullptr; }
    // `host`: the application object of the test, if it made one.
    MainWindow* openWindow(MainWindowHost* host = nullptr) {
        // The quit hook is replaced with one that does nothing, so whatever the window runs on
        // quit cannot end the test process.
        MainWindow::SetQuitFunction([] {});
        // Reuses a main window that is already open; a new one is made only when none is.
        MainWindow* w = OpenWindow<MainWindow>();
        if (!w)
            w = new MainWindow(mWindows.context());
        // A null host is allowed. Only latestNewerUrlOpens passes one, to read back the page the
        // window chose.
        w->SetHost(host);
        // Showing the window is what the tests then wait on; each test expects a check to be
        // running or finished after this.
        w->show();
        return w;
    }
    static void closeWindow() {
        if (MainWindow* w = OpenWindow<MainWindow>()) {
            w->close();
            // Waits until the window is really gone, so the next test's openWindow makes a fresh
            // window rather than reusing this one.
            QTRY_VERIFY(OpenWindow<MainWindow>() == nullptr);
        }
    }

public slots:
    // Has to be a slot, because QDesktopServices calls the handler by its method name.
    void openUrl(const QUrl& url) { mOpened << url; }

private slots:
    void initTestCase() {
        // If the service cannot start, every test would fail, so the whole run stops here with the
        // service's own error.
        QVERIFY2(mService.start(QDir::homePath()), qPrintable(mService.errorString()));
        // Routes every https URL the code opens to openUrl, so clicking "Download" records the
        // page instead of launching a browser.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
        TestPrefs::Fresh();
    }
    void init() {
        // Clears the overrides and the request log left by the previous test; answerDecides relies
        // on this when it expects exactly one logged request.
        QVERIFY(mService.reset());
        mOpened.clear();
        // A signed-in user: the check must still send no token.
        TestPrefs::Store().Set(PrefKey::AccessToken, QStringLiteral("secret-access-token"));
    }
    void cleanup() { closeWindow(); }

    // Rows cover newer, equal and older builds, HTTP errors, bodies that are not an object,
    // missing or mistyped fields, and URLs that are not https web pages. A corner is expected only
    // for a well-formed answer with a build above 300.
    void answerDecides_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("shown");
        const QString page = QStringLiteral("https://example.test/get");
        QTest::newRow("same build") << 200 << version(answer(300, page)) << false;
        QTest::newRow("next build") << 200 << version(answer(301, page)) << true;
        QTest::newRow("older build") << 200 << version(answer(299, page, 9, 9, 9)) << false;
        QTest::newRow("higher build, lower version")
            << 200 << version(answer(1000, page, 1, 0, 0)) << true;
        // A 500 fails even though the body would otherwise offer build 301, so the status is
        // checked before the body.
        QTest::newRow("server error") << 500 << version(answer(301, page)) << false;
        QTest::newRow("not found") << 404 << QByteArray() << false;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>301</html>") << false;
        QTest::newRow("JSON array") << 200 << QByteArray("[301]") << false;
        QTest::newRow("no build") << 200 << QByteArray("{\"url\":\"https://example.test/get\"}")
                                  << false;
        QTest::newRow("no url") << 200 << QByteArray("{\"build\":301}") << false;
        QTest::newRow("build as text")
            << 200 << QByteArray("{\"build\":\"301\",\"url\":\"https://example.test/get\"}")
            << false;
        // 300.5 is a JSON number but not a whole one, and it is refused instead of being rounded
        // up or down.
        QTest::newRow("build not whole")
            << 200 << QByteArray("{\"build\":300.5,\"url\":\"https://example.test/get\"}") << false;
        QTest::newRow("url as number") << 200 << QByteArray("{\"build\":301,\"url\":7}") << false;
        QTest::newRow("url not a web page")
            << 200 << QByteArray("{\"build\":301,\"url\":\"file:///usr/bin/xterm\"}") << false;
        QTest::newRow("url not https")
            << 200 << QByteArray("{\"build\":301,\"url\":\"http://example.test/get\"}") << false;
    }
    // One run per row: set the answer, open a window, wait up to 20 s for the check to end, then
    // compare.
    void answerDecides() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, shown);
        QVERIFY(answerVersion(status, body));
        AlertCapture alerts;
        MainWindow* w = openWindow();
        // The window's check object deletes itself when it is answered or fails, so its absence
        // means the answer has been handled.
        QTRY_VERIFY_WITH_TIMEOUT(!checkRunning(w), 20000);
        QCOMPARE(cornerShown(w), shown);
        // All three widgets must agree: none may be left visible when no update is offered, nor
        // hidden when one is.
        for (QWidget* c : corner(w))
            QCOMPARE(c->isHidden(), !shown);
        // No failure case raises an alert.
        QVERIFY(alerts.alerts().isEmpty());

        // One plain GET: no token, no headers of ours.
        const QJsonArray log = mService.requestLog();
        // Exactly one request is logged, so a failed or refused answer is not retried.
        QCOMPARE(log.size(), 1);
        const QJsonObject request = log.first().toObject();
        QCOMPARE(request.value(QStringLiteral("method")).toString(), QStringLiteral("GET"));
        QCOMPARE(request.value(QStringLiteral("path")).toString(),
                 QStringLiteral("/api/ztvversion"));
        const QJsonObject headers = request.value(QStringLiteral("headers")).toObject();
        // init stored an access token, yet the check must not send it.
        QVERIFY(!headers.contains(QStringLiteral("Authorization")));
        // An Accept header may be present, but it must not ask for JSON.
        QVERIFY(!headers.contains(QStringLiteral("Accept")) ||
                !headers.value(QStringLiteral("Accept"))
                     .toString()
                     .contains(QStringLiteral("application/json")));
    }

    // Nobody is told of an answer the check cannot use, but the log keeps it; an answer with no
    // newer build is no failure.
    void unusableAnswersAreLogged_data() {
        // An empty expected line means nothing about the check may be logged at all.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("logged");
        QTest::newRow("same build")
            << 200 << version(answer(300, QStringLiteral("https://example.test/get"))) << QString();
        QTest::newRow("not JSON") << 200 << QByteArray("<html>301</html>")
                                  << QStringLiteral("Update check: not JSON");
        QTest::newRow("url not a web page")
            << 200 << QByteArray("{\"build\":301,\"url\":\"file:///usr/bin/xterm\"}")
            << QStringLiteral("Update check: \"url\" is not an https page");
        // Only the prefix is expected for a server error, so the rest of that line is not fixed by
        // this test.
        QTest::newRow("server error") << 500 << QByteArray() << QStringLiteral("Update check:");
    }
    void unusableAnswersAreLogged() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, logged);
        QVERIFY(answerVersion(status, body));
        // Capture starts before the window opens, because the check begins as soon as the window
        // shows.
        SystemLog::SetCapture(true);
        SystemLog::ClearCaptured();
        MainWindow* w = openWindow();
        QTRY_VERIFY_WITH_TIMEOUT(!checkRunning(w), 20000);
        // Only the check's own lines count, so other log output from opening the window does not
        // disturb the test.
        const QStringList lines = SystemLog::Captured().filter(QStringLiteral("Update check"));
        // Capture is switched off before any comparison, so a failing check below cannot leave it
        // on for later tests.
        SystemLog::SetCapture(false);
        if (logged.isEmpty()) {
            QVERIFY2(lines.isEmpty(), qPrintable(lines.join('\n')));
        } else {
            // Exactly one line: the refusal is logged once, not once per field.
            QCOMPARE(lines.size(), 1);
            QVERIFY2(lines.first().startsWith(logged), qPrintable(lines.first()));
        }
    }

    void controlsAndTimer() {
        // Build 300 offers no update, so these checks show the corner's text and timer exist even
        // while it is hidden.
        QVERIFY(answerVersion(200, version(answer(300, QStringLiteral("https://x.test/")))));
        MainWindow* w = openWindow();
        auto* label = w->findChild<QLabel*>(QStringLiteral("UpdateLabel"));
        auto* button = w->findChild<QPushButton*>(QStringLiteral("UpdateButton"));
        QVERIFY(label && button);
        QCOMPARE(label->text(), QStringLiteral("A new Reelmont update is available!"));
        QCOMPARE(button->text(), QStringLiteral("Download"));
        auto* timer = w->findChild<QTimer*>(QStringLiteral("CheckForUpdatesTimer"));
        QVERIFY(timer);
        // 3600000 ms is one hour, and the timer repeats, so checks continue for as long as the
        // window stays open.
        QCOMPARE(timer->interval(), 3600000);
        QVERIFY(!timer->isSingleShot());
        QVERIFY(timer->isActive());

        // Anchored to the bottom: a taller window keeps their distance to the bottom edge.
        QWidget* content = w->Content();
        // Distance from a widget's top to the bottom of the content area. For example, the icon at
        // y 488 in the 600-high layout gives 112.
        auto bottomGap = [&](const char* name) {
            return content->height() - w->findChild<QWidget*>(QLatin1String(name))->y();
        };
        QCOMPARE(bottomGap("UpdateIcon"), 600 - 488);
        QCOMPARE(bottomGap("UpdateLabel"), 600 - 521);
        QCOMPARE(bottomGap("UpdateButton"), 600 - 547);
        // Growing the window by 150 makes the content 750 high. The icon must then move to y 638
        // to keep its gap of 112, and the button to y 697 to keep 53.
        w->resize(w->width(), w->height() + 150);
        QTRY_COMPARE(content->height(), 750);
        QCOMPARE(bottomGap("UpdateIcon"), 600 - 488);
        QCOMPARE(bottomGap("UpdateButton"), 600 - 547);
        // The label keeps its left position of 16 when the window grows.
        QCOMPARE(w->findChild<QWidget*>(QStringLiteral("UpdateLabel"))->x(), 16);
    }

    // The window reports the newest offered page to the App host, and "Download" opens that page.
    void latestNewerUrlOpens() {
        App app;
        const QString first = QStringLiteral("https://example.test/reelmont-301");
        const QString second = QStringLiteral("https://example.test/reelmont-302");
        QVERIFY(answerVersion(200, version(answer(301, first))));
        MainWindow* w = openWindow(&app);
        QTRY_VERIFY_WITH_TIMEOUT(cornerShown(w), 20000);
        // The first answer, build 301, sets the host's page.
        QCOMPARE(app.updateURL(), first);

        QVERIFY(answerVersion(200, version(answer(302, second))));
        // A check started by hand with build 302 replaces the page, so a newer offer wins over an
        // earlier one.
        w->CheckForUpdate();
        QTRY_COMPARE_WITH_TIMEOUT(app.updateURL(), second, 20000);

        // A later answer without a newer build neither hides the corner nor changes the page.
        QVERIFY(answerVersion(200, version(answer(300, QStringLiteral("https://x.test/old")))));
        // Build 300 is below the offered 302. Neither this answer nor the 503 below may touch the
        // corner or the page.
        w->CheckForUpdate();
        QTRY_VERIFY_WITH_TIMEOUT(!checkRunning(w), 20000);
        QVERIFY(answerVersion(503, QByteArray()));
        w->CheckForUpdate();
        QTRY_VERIFY_WITH_TIMEOUT(!checkRunning(w), 20000);
        QVERIFY(cornerShown(w));
        QCOMPARE(app.updateURL(), second);

        // The click must open exactly one page, the newest one, through the https handler
        // registered in initTestCase.
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("UpdateButton")),
                          Qt::LeftButton);
        QCOMPARE(mOpened, QList<QUrl>{QUrl(second)});
    }

    // Neither a failing service nor an unreachable host shows the corner or an alert, and the
    // window stays usable.
    void serviceDownIsSilent() {
        AlertCapture alerts;
        // The override makes the service fail this request instead of answering it normally.
        QVERIFY(mService.setOverride(QStringLiteral("GET"), QStringLiteral("/api/ztvversion"), -1,
                                     {}, 0, true));
        MainWindow* w = openWindow();
        QTRY_VERIFY_WITH_TIMEOUT(!checkRunning(w), 20000);
        // The request did reach the service, so the silence comes from how the check handles the
        // failure, not from a check that never ran.
        QVERIFY(!mService.requestedPaths(QStringLiteral("/api/ztvversion")).isEmpty());

        // Nothing reachable at all.
        QString& serviceHost = mService.context().settings.serviceHost;
        const QString host = serviceHost;
        // Points the next check at a port on the local machine where nothing answers.
        serviceHost = QStringLiteral("127.0.0.1:1");
        w->CheckForUpdate();
        QTRY_VERIFY_WITH_TIMEOUT(!checkRunning(w), 20000);
        // The host is put back before the checks below, so a failure there cannot leave the shared
        // context broken for later tests.
        serviceHost = host;

        QVERIFY(!cornerShown(w));
        QVERIFY(alerts.alerts().isEmpty());
        QVERIFY(w->isVisible());
        // The window still works: its menu and list answer.
        QVERIFY(w->segmentsList()->isEnabled());
    }
};

REELMONT_TEST_MAIN(TestUpdateCheck)
#include "tst_UpdateCheck.moc"
