/*
 * Tests the DemoService fixture. One shared instance is started once in the test's home directory
 * and reset before each test function, so overrides, tokens and the request log do not carry over
 * between tests. The tests check that its settings file is written and read back by the program,
 * that overrides change its replies and that requests are logged. They also check that a failed
 * start names the missing program. The last two tests use a second instance under a subdirectory
 * of home so the shared one keeps running.
 */
#include "base/ServiceSettings.h"
#include "support/DemoService.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QtTest>

// The stand-in fixture itself: start-up, settings file, steering, and a clear failure.
class tst_DemoServiceFixture : public QObject {
    Q_OBJECT
    DemoService mService;

    // Sends a GET with the token as a bearer header; the reply status shows whether the service
    // accepts that token.
    DemoService::Reply validate(const QString& token) {
        return mService.request(
            "GET", QStringLiteral("/api/user-zunotv"), {},
            {{"Accept", "application/json"}, {"Authorization", "Bearer " + token.toUtf8()}});
    }

private slots:
    // Runs once before all tests; if start fails, every test is skipped and errorString gives the
    // reason.
    void initTestCase() {
        QVERIFY2(mService.start(QDir::homePath()), qPrintable(mService.errorString()));
    }

    // Runs before each test function, so each one starts with no overrides and an empty log.
    void init() { QVERIFY2(mService.reset(), qPrintable(mService.errorString())); }

    void writesTheProgramsSettings() {
        QVERIFY(mService.port() > 0);
        QCOMPARE(mService.baseUrl().port(), mService.port());
        QFile file(mService.settingsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject settings = QJsonDocument::fromJson(file.readAll()).object();
        QCOMPARE(settings.value("service_host").toString(), mService.host());
        QCOMPARE(settings.value("extra_ca_file").toString(), mService.caFile());
        // The test's HOME is the program's: its settings now point at the stand-in.
        QCOMPARE(mService.context().settings.serviceHost, mService.host());
        QCOMPARE(mService.context().settings.assetHost, mService.host());
        // The CA file named in the settings must have produced at least one extra certificate in
        // the program's settings.
        QVERIFY(!mService.context().settings.extraCertificates.isEmpty());
    }

    void steersAndLogs() {
        QString access, refresh;
        QVERIFY2(mService.signIn(&access, &refresh), qPrintable(mService.errorString()));
        DemoService::Reply reply = validate(access);
        QCOMPARE(reply.status, 200);
        QCOMPARE(QJsonDocument::fromJson(reply.body).object().value("name").toString(),
                 QStringLiteral("Harbourview Family Dentistry"));

        // The final 1 limits the override to one reply, so the third validation gets 200 again.
        QVERIFY(mService.setOverride("GET", "/api/user-*", 503, "busy", 0, false, 1));
        reply = validate(access);
        QCOMPARE(reply.status, 503);
        QCOMPARE(reply.body, QByteArray("busy"));
        QCOMPARE(validate(access).status, 200);

        const QJsonArray log = mService.requestLog();
        QCOMPARE(log.size(), 4); // sign-in and three validations
        const QJsonObject last = log.last().toObject();
        QCOMPARE(last.value("path").toString(), QStringLiteral("/api/user-zunotv"));
        QCOMPARE(last.value("headers").toObject().value("Authorization").toString(),
                 "Bearer " + access);
        QVERIFY(mService.clearLog());
        QVERIFY(mService.requestLog().isEmpty());

        // An expired access token gets 401, and so does a new token once revokeAll has run.
        QVERIFY(mService.expireAccess());
        QCOMPARE(validate(access).status, 401);
        QVERIFY(mService.signIn(&access, &refresh));
        QVERIFY(mService.revokeAll());
        QCOMPARE(validate(access).status, 401);

        // No `times` limit: Qt resends a request once when a reused connection closes unanswered.
        QVERIFY(mService.setOverride("GET", "/api/ztvversion", -1, {}, 0, true));
        reply = mService.request("GET", QStringLiteral("/api/ztvversion"));
        // Status 0 with an error means no HTTP reply arrived at all.
        QCOMPARE(reply.status, 0);
        QVERIFY(!reply.error.isEmpty());
        // Reset drops the override, so the same path answers 200 again.
        QVERIFY(mService.reset());
        QCOMPARE(mService.request("GET", QStringLiteral("/api/ztvversion")).status, 200);
    }

    void failsWithAReason() {
        DemoService other;
        // The variable is restored right after start, before any check can fail, so later tests
        // see its earlier value.
        const QByteArray saved = qgetenv("REELMONT_DEMO_SERVICE");
        qputenv("REELMONT_DEMO_SERVICE", "/nonexistent/reelmont-demo-service");
        const bool started = other.start(QDir::homePath() + "/other");
        qputenv("REELMONT_DEMO_SERVICE", saved);
        QVERIFY(!started);
        QVERIFY(other.errorString().contains("/nonexistent/reelmont-demo-service"));
    }

    void stopEndsTheProcess() {
        DemoService other;
        QVERIFY2(other.start(QDir::homePath() + "/other"), qPrintable(other.errorString()));
        QVERIFY(other.isRunning());
        other.stop();
        QVERIFY(!other.isRunning());
    }
};

// Builds main with a non-GUI application object.
QTEST_GUILESS_MAIN(tst_DemoServiceFixture)
#include "tst_DemoServiceFixture.moc"
