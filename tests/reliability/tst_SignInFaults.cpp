// The sign-in flow against a service that is down or answers with errors, at every step, with
// the real authenticator and the service stand-in over HTTPS.
#include "account/UserAuthenticator.h"
#include "base/Prefs.h"
#include "base/ServiceSettings.h"
#include "support/DemoService.h"

#include <QDir>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

using State = UserAuthenticator::State;

namespace {
const QString kNotConnected = QStringLiteral(
    "Could not connect to Brenlow server. Please check your Internet connection and try again.");

// Stands in for the connecting window's timers; records what the windows are asked to do.
class FlowDriver : public QObject {
public:
    QStringList events;
    explicit FlowDriver(UserAuthenticator* a) {
        connect(a, &UserAuthenticator::StepQueued, this, [this](UserAuthenticator::Step step) {
            events << QString::fromLatin1(
                          QMetaEnum::fromType<UserAuthenticator::Step>().valueToKey(int(step)))
                          .toLower();
        });
        connect(a, &UserAuthenticator::ShowLoginWindow, this,
                [this] { events << QStringLiteral("show login"); });
        connect(a, &UserAuthenticator::ShowMainWindow, this,
                [this] { events << QStringLiteral("main"); });
        // The alert is answered at once; the end follows the answer.
        connect(a, &UserAuthenticator::AlertThenQuit, this,
                [this, a](const QString& text, int code) {
                    events << QStringLiteral("alert: ") + text;
                    QMetaObject::invokeMethod(
                        a, [a, code] { a->RequestQuit(code); }, Qt::QueuedConnection);
                });
        connect(a, &UserAuthenticator::QuitRequested, this,
                [this](int code) { events << QStringLiteral("quit %1").arg(code); });
        connect(a, &UserAuthenticator::CloseMainWindow, this,
                [this] { events << QStringLiteral("close main"); });
        connect(a, &UserAuthenticator::OfflineChanged, this, [this](bool offline) {
            events << (offline ? QStringLiteral("offline") : QStringLiteral("online"));
        });
    }
};

Prefs& prefs() {
    return TestPrefs::Store();
}
} // namespace

class SignInFaultsTest : public QObject {
    Q_OBJECT
    DemoService mService;
    UserAuthenticator mAuthenticator{mService.context()};
    UserAuthenticator* mAuth = &mAuthenticator;

    QStringList run() {
        FlowDriver driver(mAuth);
        mAuth->ConnectWindowOpened();
        QDeadlineTimer deadline(20000);
        while (mAuth->state() != State::SignedOut && mAuth->state() != State::SignedIn &&
               mAuth->state() != State::Ended && !deadline.hasExpired())
            QTest::qWait(5);
        QTest::qWait(20);
        return driver.events;
    }
    void storeDemoTokens() {
        QString access, refresh;
        QVERIFY2(mService.signIn(&access, &refresh), qPrintable(mService.errorString()));
        prefs().Set(PrefKey::AccessToken, access);
        prefs().Set(PrefKey::RefreshToken, refresh);
        prefs().Set(PrefKey::UserId, QStringLiteral("17"));
    }

private slots:
    void initTestCase() {
        // Checks while offline follow each other quickly here (15 s, doubling, in the product).
        qputenv("REELMONT_TEST_RETRY_MS", "300");
        QCOMPARE(UserAuthenticator::FirstRetryInterval(), 300);
        QVERIFY2(mService.start(QDir::homePath()), qPrintable(mService.errorString()));
    }
    void init() {
        QVERIFY(mService.reset());
        // A case before may have pointed the sign-in at a closed port.
        mService.context().settings.serviceHost = mService.host();
        TestPrefs::Fresh();
        mAuth->Reset();
    }

    // Nothing listens on the service's port. With stored tokens the main window opens marked
    // offline, without an alert, tokens kept; a person signing in is told the reason and the
    // program ends.
    void serviceDownAtStart_data() {
        QTest::addColumn<bool>("storedTokens");
        QTest::newRow("stored tokens") << true;
        QTest::newRow("typed password") << false;
    }
    void serviceDownAtStart() {
        QFETCH(bool, storedTokens);
        if (storedTokens) {
            storeDemoTokens();
        } else {
            mAuth->SetUserAccount(mService.email());
            mAuth->SetPassword(mService.password());
        }
        // A port that was free a moment ago.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        mService.context().settings.serviceHost = QStringLiteral("127.0.0.1:%1").arg(port);

        const QStringList events = run();
        if (storedTokens) {
            QCOMPARE(events, QStringList({"validate", "offline", "main"}));
            QCOMPARE(mAuth->state(), State::SignedIn);
            QVERIFY(mAuth->IsOffline());
            QVERIFY(prefs().HasValue(PrefKey::RefreshToken));
            QVERIFY(prefs().HasValue(PrefKey::AccessToken));
            return;
        }
        QCOMPARE(events.size(), 3);
        QCOMPARE(events.first(), QStringLiteral("login"));
        QVERIFY2(events[1].contains(QLatin1String("refused"), Qt::CaseInsensitive),
                 qPrintable(events[1]));
        QCOMPARE(events[2], QStringLiteral("quit 0"));
        QCOMPARE(mAuth->state(), State::Ended);
    }

    // Error statuses at each step. A person signing in: the status is not read; a JSON error body
    // is a refusal (the sign-in window comes back, no tokens kept), a body that is not JSON ends
    // the program with the connection alert. Stored tokens: only the service's own JSON answer
    // below 500 refuses them; a 5xx or an answer that is not JSON (a proxy's page) opens the main
    // window marked offline, tokens kept.
    void errorStatusAtEveryStep_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("events");
        const QString jsonError = QStringLiteral(R"({"error":"server_error","message":"Oops"})");
        const QStringList notJson = {QStringLiteral("alert: ") + kNotConnected,
                                     QStringLiteral("quit 0")};
        const QStringList offline = {QStringLiteral("offline"), QStringLiteral("main")};
        for (int status : {500, 401, 503}) {
            const bool outage = status >= 500;
            QTest::addRow("login %d JSON", status)
                << "login" << status << jsonError << QStringList{"login", "show login"};
            QTest::addRow("login %d empty", status)
                << "login" << status << QString() << (QStringList{"login"} + notJson);
            QTest::addRow("refresh %d JSON", status)
                << "refresh" << status << jsonError
                << (QStringList{"validate", "refresh"} +
                    (outage ? offline : QStringList{"show login"}));
            QTest::addRow("refresh %d empty", status)
                << "refresh" << status << QString()
                << (QStringList{"validate", "refresh"} + offline);
            QTest::addRow("validate %d JSON", status)
                << "validate" << status << jsonError
                << (outage ? QStringList{"validate"} + offline
                           : QStringList{"validate", "refresh", "validate", "show login"});
            QTest::addRow("validate %d HTML", status)
                << "validate" << status << QStringLiteral("<html>Error</html>")
                << (QStringList{"validate"} + offline);
        }
    }
    void errorStatusAtEveryStep() {
        QFETCH(QString, step);
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QStringList, events);
        if (step == QLatin1String("login")) {
            mAuth->SetUserAccount(mService.email());
            mAuth->SetPassword(mService.password());
            QVERIFY(mService.setOverride(QStringLiteral("POST"), QStringLiteral("/oauth/token"),
                                         status, body));
        } else if (step == QLatin1String("refresh")) {
            storeDemoTokens();
            QVERIFY(mService.expireAccess());
            QVERIFY(mService.setOverride(QStringLiteral("POST"), QStringLiteral("/oauth/token"),
                                         status, body));
        } else {
            storeDemoTokens();
            QVERIFY(mService.setOverride(QStringLiteral("GET"), QStringLiteral("/api/user-zunotv"),
                                         status, body));
        }
        QStringList seen = run();
        QCOMPARE(seen, events);
        if (events.last() == QLatin1String("show login")) {
            QCOMPARE(mAuth->state(), State::SignedOut);
            QVERIFY(!prefs().HasValue(PrefKey::AccessToken));
            QVERIFY(!prefs().HasValue(PrefKey::RefreshToken));
            // A refused refresh keeps the account's number for its cloud playlists.
            if (step == QLatin1String("refresh"))
                QCOMPARE(prefs().Get(PrefKey::UserId).toString(), QStringLiteral("17"));
        } else if (events.last() == QLatin1String("main")) {
            QCOMPARE(mAuth->state(), State::SignedIn);
            QVERIFY(mAuth->IsOffline());
            QVERIFY(prefs().HasValue(PrefKey::AccessToken));
            QVERIFY(prefs().HasValue(PrefKey::RefreshToken));
        } else {
            QCOMPARE(mAuth->state(), State::Ended);
        }
    }

    // While offline the check runs again by itself, at growing intervals, without the connecting
    // window; once the service answers, the offline mark goes and nothing else changes.
    void serviceComesBack() {
        storeDemoTokens();
        QVERIFY(mService.setOverride(QStringLiteral("GET"), QStringLiteral("/api/user-zunotv"), 503,
                                     QStringLiteral("<html>Service Unavailable</html>"), 0, false,
                                     3));
        FlowDriver driver(mAuth);
        QList<int> intervals;
        connect(mAuth, &UserAuthenticator::NextCheckChanged, &driver, [&] {
            if (mAuth->NextCheckInMs() > 0)
                intervals << mAuth->NextCheckInMs();
        });
        mAuth->ConnectWindowOpened();
        QTRY_COMPARE_WITH_TIMEOUT(intervals.size(), 3, 5000);
        QCOMPARE(mService.requestedPaths("/api/user-zunotv").size(), 3);
        // 300, 600, 1200 ms (a coarse timer may be off by 5%).
        for (int i = 0; i < 3; ++i) {
            const int expected = 300 << i;
            QVERIFY2(qAbs(intervals[i] - expected) <= expected / 10,
                     qPrintable(QStringLiteral("%1: %2").arg(i).arg(intervals[i])));
        }
        QVERIFY(mAuth->IsOffline());

        // The fourth check is answered.
        QTRY_VERIFY_WITH_TIMEOUT(!mAuth->IsOffline(), 3000);
        QCOMPARE(mAuth->state(), State::SignedIn);
        QCOMPARE(driver.events, QStringList({"validate", "offline", "main", "online"}));
        QCOMPARE(prefs().Get(PrefKey::Name).toString().isEmpty(), false);
        // No more checks once online.
        const int checks = mService.requestedPaths("/api/user-zunotv").size();
        QTest::qWait(700);
        QCOMPARE(mService.requestedPaths("/api/user-zunotv").size(), checks);
    }

    // The service answers again but refuses the account: signed out as at start (one refresh,
    // one more validation), the main window (and playback) closed, the sign-in window shown.
    void refusalAfterComingBack() {
        storeDemoTokens();
        QVERIFY(mService.setOverride(QStringLiteral("GET"), QStringLiteral("/api/user-zunotv"), -1,
                                     {}, 0, true));
        FlowDriver driver(mAuth);
        mAuth->ConnectWindowOpened();
        QTRY_VERIFY_WITH_TIMEOUT(mAuth->IsOffline(), 5000);
        QVERIFY(mService.setOverride(QStringLiteral("GET"), QStringLiteral("/api/user-zunotv"), 200,
                                     QStringLiteral(R"({"name":"","zunotv":false,"id":1})")));
        QTRY_COMPARE_WITH_TIMEOUT(mAuth->state(), State::SignedOut, 5000);
        // Every step is queued now, the refresh and the second validation among them.
        QCOMPARE(driver.events, QStringList({"validate", "offline", "main", "refresh", "validate",
                                             "online", "show login", "close main"}));
        QVERIFY(!mAuth->IsOffline());
        QVERIFY(!prefs().HasValue(PrefKey::AccessToken));
        QVERIFY(!prefs().HasValue(PrefKey::RefreshToken));
        QCOMPARE(mService.requestedPaths("/oauth/token").size(), 2); // sign-in above, one refresh
    }
};

QTEST_GUILESS_MAIN(SignInFaultsTest)
#include "tst_SignInFaults.moc"
