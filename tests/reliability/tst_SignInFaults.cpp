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
    FlowDriver() {
        UserAuthenticator* a = UserAuthenticator::instance();
        const auto step = [this, a](const char* name, void (UserAuthenticator::*call)()) {
            return [this, a, name, call] {
                events << QString::fromLatin1(name);
                QTimer::singleShot(1, a, call);
            };
        };
        connect(a, &UserAuthenticator::StartLoginTimer, this,
                step("login", &UserAuthenticator::LoginUser));
        connect(a, &UserAuthenticator::StartRefreshTimer, this,
                step("refresh", &UserAuthenticator::RefreshUser));
        connect(a, &UserAuthenticator::StartValidateTimer, this,
                step("validate", &UserAuthenticator::ValidateUser));
        connect(a, &UserAuthenticator::ShowLoginWindow, this,
                [this] { events << QStringLiteral("show login"); });
        connect(a, &UserAuthenticator::ShowMainWindow, this,
                [this] { events << QStringLiteral("main"); });
        connect(a, &UserAuthenticator::AlertRequested, this,
                [this](const QString& text) { events << QStringLiteral("alert: ") + text; });
        connect(a, &UserAuthenticator::QuitRequested, this,
                [this](int code) { events << QStringLiteral("quit %1").arg(code); });
    }
};

Prefs& prefs() {
    return *ModernPreferences::Preferences();
}
} // namespace

class SignInFaultsTest : public QObject {
    Q_OBJECT
    DemoService mService;
    UserAuthenticator* mAuth = UserAuthenticator::instance();

    QStringList run() {
        FlowDriver driver;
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
        QVERIFY2(mService.start(QDir::homePath()), qPrintable(mService.errorString()));
    }
    void init() {
        QVERIFY(mService.reset());
        UserAuthenticator::zunoURL() = ServiceSettings::current().serviceHost;
        ModernPreferences::Reset();
        ModernPreferences::Initialise(QStringLiteral("Reelmont"));
        mAuth->Reset();
    }

    // Nothing listens on the service's port: the reason is shown and the program ends, with the
    // stored tokens kept for the next start.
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
        UserAuthenticator::zunoURL() = QStringLiteral("127.0.0.1:%1").arg(port);

        const QStringList events = run();
        QCOMPARE(events.size(), 3);
        QCOMPARE(events.first(),
                 storedTokens ? QStringLiteral("validate") : QStringLiteral("login"));
        QVERIFY2(events[1].contains(QLatin1String("refused"), Qt::CaseInsensitive),
                 qPrintable(events[1]));
        QCOMPARE(events[2], QStringLiteral("quit 0"));
        QCOMPARE(mAuth->state(), State::Ended);
        if (storedTokens)
            QVERIFY(prefs().HasValue(PrefKey::RefreshToken));
    }

    // Error statuses at each step. The status itself is not read: a JSON error body is a refusal
    // (the sign-in window comes back, no tokens kept), a body that is not JSON ends the program
    // with the connection alert.
    void errorStatusAtEveryStep_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("events");
        const QString jsonError = QStringLiteral(R"({"error":"server_error","message":"Oops"})");
        const QStringList notJson = {QStringLiteral("alert: ") + kNotConnected,
                                     QStringLiteral("quit 0")};
        for (int status : {500, 401, 503}) {
            QTest::addRow("login %d JSON", status)
                << "login" << status << jsonError << QStringList{"login", "show login"};
            QTest::addRow("login %d empty", status)
                << "login" << status << QString() << (QStringList{"login"} + notJson);
            QTest::addRow("refresh %d JSON", status)
                << "refresh" << status << jsonError
                << QStringList{"validate", "refresh", "show login"};
            QTest::addRow("refresh %d empty", status)
                << "refresh" << status << QString()
                << (QStringList{"validate", "refresh"} + notJson);
            QTest::addRow("validate %d JSON", status)
                << "validate" << status << jsonError
                << QStringList{"validate", "refresh", "validate", "show login"};
            QTest::addRow("validate %d HTML", status)
                << "validate" << status << QStringLiteral("<html>Error</html>")
                << (QStringList{"validate"} + notJson);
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
        } else {
            QCOMPARE(mAuth->state(), State::Ended);
        }
    }
};

QTEST_GUILESS_MAIN(SignInFaultsTest)
#include "tst_SignInFaults.moc"
