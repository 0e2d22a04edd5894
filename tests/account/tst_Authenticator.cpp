/*
 * Drives UserAuthenticator's sign-in flow end to end against a local DemoService, which answers
 * the token and validation requests, logs each request it receives and can be told to override an
 * answer, expire the access token, revoke tokens, stall or drop a connection. Each case sets up
 * prefs and service state, then run() opens the connect window and polls until the state is
 * SignedOut, SignedIn or Ended, while a FlowDriver records queued steps and window signals as
 * short strings. Assertions then compare that event list, the final state, which pref keys were
 * cleared or kept, and the requests the service logged. init() resets the service, prefs,
 * authenticator and request timeout before every case, so cases share only the one service started
 * in initTestCase.
 */
#include "account/UserAuthenticator.h"
#include "base/Prefs.h"
#include "base/ServiceSettings.h"
#include "base/SystemLog.h"
#include "net/HttpConnection.h"
#include "support/DemoService.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

using State = UserAuthenticator::State;

namespace {
// Exact alert text expected when the token answer cannot be read at sign-in; connection failures
// use ConnectionFailureText instead and must not contain this text.
const QString kNotConnected = QStringLiteral(
    "Could not connect to Brenlow server. Please check your Internet connection and try again.");
// Client secret that every token request, for sign-in and for refresh alike, must carry verbatim
// in its client_secret field.
const QString kSecret = QStringLiteral("Qe3Ac3Hs2La5Gw2Cn4Fy6Ha8Wt5Jn0Vn1Jg3Pf3X");
// The keys a full sign-out clears; refusedRefreshKeepsUserId checks only three of them because
// UserId survives that path.
const QList<PrefKey> kAccountKeys = {PrefKey::Name, PrefKey::UserId, PrefKey::AccessToken,
                                     PrefKey::RefreshToken};

// Records what the authenticator asks the windows to do, and the steps it queues for itself.
class FlowDriver : public QObject {
public:
    // Ordered record of what happened; a queued step is logged as its enum key lowercased, which
    // is why the expected lists hold "login", "validate" and "refresh".
    QStringList events;

    // Every connection uses this object as its context, so it is dropped when the driver, usually
    // a local in run(), is destroyed; each driver sees only the events of its own run.
    explicit FlowDriver(UserAuthenticator* a) {
        connect(a, &UserAuthenticator::StepQueued, this, [this](UserAuthenticator::Step step) {
            // valueToKey returns null for a value outside the enum, which would be logged as an
            // empty string.
            events << QString::fromLatin1(
                          QMetaEnum::fromType<UserAuthenticator::Step>().valueToKey(int(step)))
                          .toLower();
        });
        connect(a, &UserAuthenticator::ShowLoginWindow, this,
                [this] { events << QStringLiteral("show login"); });
        connect(a, &UserAuthenticator::CloseConnectWindow, this,
                [this] { events << QStringLiteral("close connect"); });
        connect(a, &UserAuthenticator::SignInRefused, this,
                [this] { events << QStringLiteral("refused"); });
        connect(a, &UserAuthenticator::CloseLoginWindow, this,
                [this] { events << QStringLiteral("close login"); });
        connect(a, &UserAuthenticator::ShowMainWindow, this,
                [this](const QString& title) { events << QStringLiteral("main: ") + title; });
        // The alert is answered at once; the end follows the answer.
        connect(a, &UserAuthenticator::AlertThenQuit, this,
                [this, a](const QString& text, int code) {
                    // The answer is simulated by a queued call, so RequestQuit runs on a later
                    // event-loop turn and "quit N" is logged after whatever the authenticator
                    // emits right after AlertThenQuit, such as "close connect".
                    events << QStringLiteral("alert: ") + text;
                    QMetaObject::invokeMethod(
                        a, [a, code] { a->RequestQuit(code); }, Qt::QueuedConnection);
                });
        connect(a, &UserAuthenticator::QuitRequested, this,
                [this](int code) { events << QStringLiteral("quit %1").arg(code); });
    }
};

// Single prefs store shared by the authenticator and the checks; init() calls TestPrefs::Fresh()
// before each case.
Prefs& prefs() {
    return TestPrefs::Store();
}

// The resting states at which run() stops polling; Validating and other in-between states keep it
// waiting.
bool finished(State s) {
    return s == State::SignedOut || s == State::SignedIn || s == State::Ended;
}
} // namespace

class TestAuthenticator : public QObject {
    Q_OBJECT
    DemoService mService;
    // Built from the service's context, so its requests go to the service's host, which
    // initTestCase compares against the host the service reports.
    UserAuthenticator mAuthenticator{mService.context()};
    UserAuthenticator* mAuth = &mAuthenticator;

    // Runs the connecting window's decision and waits until the flow comes to rest.
    QStringList run(int timeoutMs = 15000) {
        // Created before ConnectWindowOpened so the first StepQueued, emitted inside that call, is
        // already recorded.
        FlowDriver driver(mAuth);
        mAuth->ConnectWindowOpened();
        // If the deadline passes the loop simply stops, and the case then fails on its comparisons
        // instead of hanging.
        QDeadlineTimer deadline(timeoutMs);
        while (!finished(mAuth->state()) && !deadline.hasExpired())
            QTest::qWait(5);
        // Anything still queued would show up here.
        QTest::qWait(20);
        return driver.events;
    }
    // Signs in at the service directly, bypassing the authenticator, and stores both tokens as a
    // previous session would have left them; empty arguments leave the choice of account to the
    // service.
    void signInDemo(const QString& email = {}, const QString& password = {}) {
        QString access, refresh;
        // QVERIFY2 only returns from this helper, so on failure the calling case carries on with
        // no tokens stored.
        QVERIFY2(mService.signIn(&access, &refresh, email, password),
                 qPrintable(mService.errorString()));
        prefs().Set(PrefKey::AccessToken, access);
        prefs().Set(PrefKey::RefreshToken, refresh);
    }
    // Filters the service's request log by exact path, keeping the order in which the service
    // received the requests; an empty path keeps every entry.
    QList<QJsonObject> log(const QString& path = {}) {
        QList<QJsonObject> out;
        for (const QJsonValue& v : mService.requestLog())
            if (path.isEmpty() || v.toObject().value("path").toString() == path)
                out << v.toObject();
        return out;
    }
    // Reads the logged body as a URL query so its fields can be listed in order and their values
    // decoded.
    static QUrlQuery form(const QJsonObject& entry) {
        return QUrlQuery(entry.value("body").toString());
    }
    // A cleared key must still be in the table yet hold no value, which tells a cleared key apart
    // from one that was never written.
    static void verifyCleared(const QList<PrefKey>& keys) {
        for (const PrefKey key : keys) {
            QVERIFY2(prefs().table().contains(PrefKeyName(key)), qPrintable(PrefKeyName(key)));
            QVERIFY2(!prefs().HasValue(key), qPrintable(PrefKeyName(key)));
        }
    }
    void verifyOpenedOffline(const QStringList& events) {
        // Only the last three events are fixed, since the steps before them depend on which
        // request failed.
        QCOMPARE(events.mid(events.size() - 3),
                 QStringList({"main: Reelmont for ", "close connect", "close login"}));
        for (const QString& e : events)
            QVERIFY2(!e.startsWith("alert") && !e.startsWith("quit"), qPrintable(e));
        QCOMPARE(mAuth->state(), State::SignedIn);
        QVERIFY(mAuth->IsOffline());
        QVERIFY(prefs().HasValue(PrefKey::AccessToken));
        QVERIFY(prefs().HasValue(PrefKey::RefreshToken));
        // The first check again comes after 15 s (a coarse timer may be 5% off).
        QVERIFY2(mAuth->NextCheckInMs() > 13000 && mAuth->NextCheckInMs() <= 15750,
                 qPrintable(QString::number(mAuth->NextCheckInMs())));
    }
    // Values no sign-in produces, so a case can tell a kept value from a replaced or cleared one;
    // "99" differs from the 17 that validation reports for the default account.
    void setAccountPrefs() {
        prefs().Set(PrefKey::Name, QStringLiteral("Old Name"));
        prefs().Set(PrefKey::UserId, QStringLiteral("99"));
    }

private slots:
    void initTestCase() {
        // Started once for all cases; every case reuses the same service, and init() resets it.
        QVERIFY2(mService.start(QDir::homePath()), qPrintable(mService.errorString()));
        QCOMPARE(mService.context().settings.serviceHost, mService.host());
    }

    void init() {
        QVERIFY(mService.reset());
        TestPrefs::Fresh();
        mAuth->Reset();
        // Undoes the 400 ms timeout set by the time-out rows, so every other case runs with 0.
        UserAuthenticator::SetRequestTimeout(0);
    }

    void signInFromSignInWindow_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("userid");
        // The last two columns are the name and id that validation must report for the account,
        // checked against the stored Name and UserId.
        QTest::newRow("demo") << "demo@harbourview-dental.example"
                              << "harbourview-demo"
                              << "Harbourview Family Dentistry"
                              << "17";
        // "+", "&", "=" and "%" must reach the service unchanged.
        QTest::newRow("form characters") << "front+desk@bayside-smiles.example"
                                         << "s3cret&key=50%+ok"
                                         << "Bayside Smiles"
                                         << "23";
    }
    void signInFromSignInWindow() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, name);
        QFETCH(QString, userid);
        mAuth->SetUserAccount(email);
        mAuth->SetPassword(password);
        // Credentials but no stored tokens: the flow signs in, validates once and never refreshes.
        const QStringList events = run();
        QCOMPARE(events, QStringList({"login", "validate", "main: Reelmont for " + name,
                                      "close connect", "close login"}));
        QCOMPARE(mAuth->state(), State::SignedIn);
        // The typed e-mail and password are dropped once the user is signed in.
        QVERIFY(mAuth->UserAccount().isEmpty());
        QVERIFY(!mAuth->HasPassword());
        QCOMPARE(prefs().Get(PrefKey::Name).toString(), name);
        QCOMPARE(prefs().Get(PrefKey::UserId).toString(), userid);
        const QString access = prefs().Get(PrefKey::AccessToken).toString();
        QVERIFY(!access.isEmpty());
        QVERIFY(!prefs().Get(PrefKey::RefreshToken).toString().isEmpty());
        // The password is kept nowhere.
        for (const QVariant& v : prefs().table())
            QVERIFY(!v.toString().contains(password));

        const QList<QJsonObject> requests = log();
        // Exactly two requests, the token request followed by the validation, with no refresh in
        // between.
        QCOMPARE(requests.size(), 2);
        const QJsonObject token = requests[0];
        QCOMPARE(token.value("method").toString(), QStringLiteral("POST"));
        QCOMPARE(token.value("path").toString(), QStringLiteral("/oauth/token"));
        const QJsonObject tokenHeaders = token.value("headers").toObject();
        QCOMPARE(tokenHeaders.value("Content-Type").toString(),
                 QStringLiteral("application/x-www-form-urlencoded"));
        // The token request carries no Authorization or Accept header; only the validation adds
        // them.
        QVERIFY(!tokenHeaders.contains("Authorization"));
        QVERIFY(!tokenHeaders.contains("Accept"));
        const QUrlQuery body = form(token);
        QStringList fields;
        for (const auto& item : body.queryItems(QUrl::FullyDecoded))
            fields << item.first;
        // Field names and their order are fixed; an unencoded "&" or "=" in the second row's
        // password would add or split fields and make this list differ.
        QCOMPARE(fields, QStringList({"grant_type", "client_id", "client_secret", "username",
                                      "password", "scope"}));
        QCOMPARE(body.queryItemValue("grant_type"), QStringLiteral("password"));
        QCOMPARE(body.queryItemValue("client_id"), QStringLiteral("2"));
        QCOMPARE(body.queryItemValue("client_secret"), kSecret);
        QCOMPARE(body.queryItemValue("username", QUrl::FullyDecoded), email);
        QCOMPARE(body.queryItemValue("password", QUrl::FullyDecoded), password);
        QCOMPARE(body.queryItemValue("scope", QUrl::FullyDecoded), QStringLiteral("*"));

        const QJsonObject validation = requests[1];
        QCOMPARE(validation.value("method").toString(), QStringLiteral("GET"));
        // Validation is a GET without a body, sent with the access token that sign-in just stored.
        QCOMPARE(validation.value("path").toString(), QStringLiteral("/api/user-zunotv"));
        QCOMPARE(validation.value("body").toString(), QString());
        const QJsonObject headers = validation.value("headers").toObject();
        QCOMPARE(headers.value("Accept").toString(), QStringLiteral("application/json"));
        QCOMPARE(headers.value("Authorization").toString(), "Bearer " + access);
    }

    void storedTokensValidateWithoutSigningIn() {
        signInDemo();
        mService.clearLog();
        const QStringList events = run();
        // With tokens already stored, the first step is validation; no sign-in request is made.
        QCOMPARE(events, QStringList({"validate", "main: Reelmont for Harbourview Family Dentistry",
                                      "close connect", "close login"}));
        QCOMPARE(log().size(), 1);
        QCOMPARE(prefs().Get(PrefKey::UserId).toString(), QStringLiteral("17"));
        // No refresh happened, so the attempt count stays 0.
        QCOMPARE(mAuth->AuthAttempts(), 0);
    }

    void nothingToDoReturnsToSignIn_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("onlyAccessToken");
        QTest::newRow("both empty") << ""
                                    << "" << false;
        QTest::newRow("no password") << "demo@harbourview-dental.example"
                                     << "" << false;
        QTest::newRow("no e-mail") << ""
                                   << "harbourview-demo" << false;
        // An access token alone does not start validation: without a refresh token the flow goes
        // straight to the sign-in window.
        QTest::newRow("access token without refresh token") << ""
                                                            << "" << true;
    }
    void nothingToDoReturnsToSignIn() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, onlyAccessToken);
        if (onlyAccessToken)
            prefs().Set(PrefKey::AccessToken, "A");
        mAuth->SetUserAccount(email);
        mAuth->SetPassword(password);
        // In every row no step is queued and no request is sent; the sign-in window is shown and
        // the connect window closed.
        QCOMPARE(run(), QStringList({"show login", "close connect"}));
        QCOMPARE(mAuth->state(), State::SignedOut);
        QVERIFY(log().isEmpty());
    }

    void refusedSignInClearsEverything_data() {
        QTest::addColumn<QString>("tokenAnswer"); // empty: the service's own refusal
        // The sign-in window says nothing of an answer that could not be read: the log does.
        QTest::addColumn<bool>("logged");
        // Except for the first row, the token endpoint answers 200 with the given body, and each
        // body lacks a usable pair of string tokens.
        QTest::newRow("wrong password") << "" << false;
        QTest::newRow("empty refresh token")
            << R"({"access_token":"A","refresh_token":""})" << false;
        QTest::newRow("no tokens") << R"({"token_type":"Bearer"})" << false;
        QTest::newRow("access token as number")
            << R"({"access_token":5,"refresh_token":"R"})" << false;
        // The array parses as JSON but is not an object, the only row whose failure reaches the
        // system log.
        QTest::newRow("JSON array") << R"(["A","R"])" << true;
    }
    void refusedSignInClearsEverything() {
        QFETCH(QString, tokenAnswer);
        QFETCH(bool, logged);
        // Capture is switched on for this case only; the scope guard switches it off even when a
        // comparison returns early.
        SystemLog::SetCapture(true);
        SystemLog::ClearCaptured();
        const auto logOff = qScopeGuard([] { SystemLog::SetCapture(false); });
        if (!tokenAnswer.isEmpty())
            QVERIFY(mService.setOverride("POST", "/oauth/token", 200, tokenAnswer));
        setAccountPrefs();
        mAuth->SetUserAccount(mService.email());
        mAuth->SetPassword(QStringLiteral("not-the-password"));
        // "refused" follows "close connect", so SignInRefused comes after the windows have been
        // switched.
        QCOMPARE(run(), QStringList({"login", "show login", "close connect", "refused"}));
        QCOMPARE(mAuth->state(), State::SignedOut);
        verifyCleared(kAccountKeys);
        QVERIFY(mAuth->UserAccount().isEmpty());
        QVERIFY(!mAuth->HasPassword());
        // A refused sign-in never reaches validation.
        QCOMPARE(log("/api/user-zunotv").size(), 0);
        QCOMPARE(SystemLog::Captured(),
                 logged ? QStringList{"Sign-in: the token answer cannot be read (JSON that is not "
                                      "an object)."}
                        : QStringList());
    }

    void expiredAccessIsRefreshedOnce() {
        signInDemo();
        const QString oldRefresh = prefs().Get(PrefKey::RefreshToken).toString();
        // The stored access token now fails validation while the refresh token still works,
        // forcing exactly one refresh.
        QVERIFY(mService.expireAccess());
        mService.clearLog();
        const QStringList events = run();
        QCOMPARE(events, QStringList({"validate", "refresh", "validate",
                                      "main: Reelmont for Harbourview Family Dentistry",
                                      "close connect", "close login"}));
        QCOMPARE(mAuth->state(), State::SignedIn);
        // Stays 1 after a successful refresh: only one refresh per run.
        QCOMPARE(mAuth->AuthAttempts(), 1);
        const QList<QJsonObject> requests = log();
        QCOMPARE(requests.size(), 3);
        // Requests arrive as validation, refresh, validation, so index 1 is the refresh.
        const QJsonObject refresh = requests[1];
        QCOMPARE(refresh.value("path").toString(), QStringLiteral("/oauth/token"));
        QVERIFY(!refresh.value("headers").toObject().contains("Authorization"));
        const QUrlQuery body = form(refresh);
        QStringList fields;
        for (const auto& item : body.queryItems())
            fields << item.first;
        QCOMPARE(fields, QStringList({"grant_type", "client_id", "client_secret", "refresh_token",
                                      "scope"}));
        QCOMPARE(body.queryItemValue("grant_type"), QStringLiteral("refresh_token"));
        QCOMPARE(body.queryItemValue("client_secret"), kSecret);
        QCOMPARE(body.queryItemValue("refresh_token", QUrl::FullyDecoded), oldRefresh);
        const QString newAccess = prefs().Get(PrefKey::AccessToken).toString();
        // Both tokens are replaced: a new refresh token is stored and the second validation uses
        // the new access token.
        QVERIFY(prefs().Get(PrefKey::RefreshToken).toString() != oldRefresh);
        QCOMPARE(requests[2].value("headers").toObject().value("Authorization").toString(),
                 "Bearer " + newAccess);
    }

    void secondFailedValidationSignsOut_data() {
        QTest::addColumn<QString>("validation"); // empty: the lapsed account's real answer
        // The lapsed account's own validation answer fails; each other row answers 200 with one
        // flaw: an empty name, a missing id, or an id or zunotv of the wrong JSON type.
        QTest::newRow("zunotv false") << "";
        QTest::newRow("empty name") << R"({"name":"","zunotv":true,"id":17})";
        QTest::newRow("id missing") << R"({"name":"Harbourview","zunotv":true})";
        QTest::newRow("id as text") << R"({"name":"Harbourview","zunotv":true,"id":"17"})";
        QTest::newRow("zunotv as text") << R"({"name":"Harbourview","zunotv":"yes","id":17})";
    }
    void secondFailedValidationSignsOut() {
        QFETCH(QString, validation);
        if (validation.isEmpty()) {
            signInDemo(QStringLiteral("lapsed@oldtown-dental.example"),
                       QStringLiteral("oldtown-demo"));
        } else {
            signInDemo();
            QVERIFY(mService.setOverride("GET", "/api/user-zunotv", 200, validation));
        }
        setAccountPrefs();
        mService.clearLog();
        const QStringList events = run();
        // After one refresh, a second failed validation goes to the sign-in window instead of
        // refreshing again.
        QCOMPARE(events,
                 QStringList({"validate", "refresh", "validate", "show login", "close connect"}));
        QCOMPARE(mAuth->state(), State::SignedOut);
        // Signing out puts the attempt count back to 0.
        QCOMPARE(mAuth->AuthAttempts(), 0);
        verifyCleared(kAccountKeys);
        // Two validations and one token request, which was the refresh.
        QCOMPARE(log("/api/user-zunotv").size(), 2);
        QCOMPARE(log("/oauth/token").size(), 1);
    }

    void refusedRefreshKeepsUserId() {
        signInDemo();
        setAccountPrefs();
        // Both stored tokens are now refused, so the refresh after the first failed validation
        // fails too.
        QVERIFY(mService.revokeAll());
        const QStringList events = run();
        QCOMPARE(events, QStringList({"validate", "refresh", "show login", "close connect"}));
        QCOMPARE(mAuth->state(), State::SignedOut);
        QCOMPARE(mAuth->AuthAttempts(), 0);
        verifyCleared({PrefKey::Name, PrefKey::AccessToken, PrefKey::RefreshToken});
        // On this path UserId keeps its old value while Name and both tokens are cleared.
        QCOMPARE(prefs().Get(PrefKey::UserId).toString(), QStringLiteral("99"));
    }

    void refreshWithoutTokensSignsOut() {
        setAccountPrefs();
        prefs().Set(PrefKey::AccessToken, "A");
        prefs().Set(PrefKey::RefreshToken, QString());
        FlowDriver driver(mAuth);
        // With an empty refresh token, RefreshUser signs out within the call: the events are
        // already recorded when it returns and no step is queued.
        mAuth->RefreshUser();
        QCOMPARE(driver.events, QStringList({"show login", "close connect"}));
        QCOMPARE(mAuth->state(), State::SignedOut);
        verifyCleared(kAccountKeys);
        // Gives any request that might have been started time to reach the service log before
        // checking that none arrived.
        QTest::qWait(50);
        QVERIFY(log().isEmpty());
    }

    void answerThatIsNotJsonEndsTheProgram_data() {
        QTest::addColumn<QString>("step");
        QTest::newRow("sign-in") << "login";
        QTest::newRow("refresh") << "refresh";
        QTest::newRow("validation") << "validate";
    }
    void answerThatIsNotJsonEndsTheProgram() {
        QFETCH(QString, step);
        // A 200 answer whose body is an HTML page with a text/html content type rather than JSON.
        const QJsonObject html{{"status", 200},
                               {"body", "<html><body>Bad Gateway</body></html>"},
                               {"content_type", "text/html"}};
        QJsonObject rule = html;
        if (step == "login") {
            mAuth->SetUserAccount(mService.email());
            mAuth->SetPassword(mService.password());
            rule["method"] = "POST";
            rule["path"] = "/oauth/token";
        } else if (step == "refresh") {
            signInDemo();
            QVERIFY(mService.expireAccess());
            rule["method"] = "POST";
            rule["path"] = "/oauth/token";
        } else {
            signInDemo();
            rule["method"] = "GET";
            rule["path"] = "/api/user-zunotv";
        }
        QVERIFY(mService.setOverride(rule));
        const QStringList events = run();
        if (step != "login") {
            // Stored tokens: a page that is not the service's says nothing about them.
            verifyOpenedOffline(events);
            return;
        }
        // At sign-in there are no stored tokens to fall back on, so the flow alerts with the fixed
        // text, closes the connect window and quits with code 0.
        QCOMPARE(events.mid(events.size() - 3),
                 QStringList({"alert: " + kNotConnected, "close connect", "quit 0"}));
        QCOMPARE(events.first(), step == "login" ? step : QStringLiteral("validate"));
        QCOMPARE(events.size(), step == "refresh" ? 5 : 4);
        // Ended is the state reached after the quit.
        QCOMPARE(mAuth->state(), State::Ended);
    }

    // A step runs on the next turn of the event loop, and only while the flow is where it was
    // when the step was asked for.
    void stepQueuedBeforeTheFlowMovesOnIsDropped() {
        signInDemo();
        mService.clearLog();
        FlowDriver driver(mAuth);
        mAuth->ConnectWindowOpened();
        // ConnectWindowOpened emits StepQueued and moves to Validating within the call; the step
        // itself waits for the event loop.
        QCOMPARE(driver.events, QStringList({"validate"}));
        QCOMPARE(mAuth->state(), State::Validating);
        // Reset moves the flow to SignedOut first, so when processEvents delivers the queued step
        // it finds the flow elsewhere and does nothing, leaving the event list unchanged.
        mAuth->Reset();
        QCoreApplication::processEvents();
        QCOMPARE(mAuth->state(), State::SignedOut);
        QCOMPARE(driver.events, QStringList({"validate"}));

        // Started again before the first step ran: only the newer step runs, one request.
        mAuth->ConnectWindowOpened();
        // The first step is still queued when the flow is started again, so only the second
        // start's step may send a request.
        mAuth->Reset();
        mAuth->ConnectWindowOpened();
        QTRY_COMPARE_WITH_TIMEOUT(mAuth->state(), State::SignedIn, 10000);
        QTRY_COMPARE(log("/api/user-zunotv").size(), 1);
    }

    void connectionFailureEndsTheProgram_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("failure");
        // Two failures for each of the three steps, named like "login time-out"; the certificate
        // row applies to validation only.
        for (const char* step : {"login", "refresh", "validate"}) {
            QTest::addRow("%s time-out", step) << step << "timeout";
            QTest::addRow("%s dropped", step) << step << "drop";
        }
        QTest::addRow("untrusted certificate") << "validate"
                                               << "tls";
    }
    void connectionFailureEndsTheProgram() {
        QFETCH(QString, step);
        QFETCH(QString, failure);
        // Login and refresh both fail at the token endpoint; validation switches to the GET below.
        QString method = "POST", path = "/oauth/token";
        if (step == "login") {
            mAuth->SetUserAccount(mService.email());
            mAuth->SetPassword(mService.password());
        } else {
            signInDemo();
            if (step == "refresh")
                QVERIFY(mService.expireAccess());
            else
                method = "GET", path = "/api/user-zunotv";
        }
        const QString settings = ServiceSettings::DefaultPath();
        QByteArray savedSettings;
        if (failure == "timeout") {
            // The 400 ms request timeout is far shorter than the 5000 the override is given, so
            // the request ends by time-out.
            UserAuthenticator::SetRequestTimeout(400);
            QVERIFY(mService.setOverride(method, path, -1, {}, 5000));
        } else if (failure == "drop") {
            // The final true tells the service to drop the connection without sending an answer.
            QVERIFY(mService.setOverride(method, path, -1, {}, 0, true));
        } else {
            // Without the stand-in's CA the certificate is not trusted.
            QFile file(settings);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The file's contents are saved so they can be written back after run; a non-empty
            // savedSettings is what marks this row for that restore.
            savedSettings = file.readAll();
            file.close();
            QJsonObject o = QJsonDocument::fromJson(savedSettings).object();
            o.remove("extra_ca_file");
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QJsonDocument(o).toJson());
            file.close();
            // Reloaded into the shared context so the authenticator's next request reads the
            // edited settings.
            mService.context().settings = ServiceSettings::FromFile(ServiceSettings::DefaultPath());
            // A kept-alive connection would skip the handshake.
            HttpConnection::Network()->clearConnectionCache();
        }
        const QStringList events = run();
        // Puts back the saved file and settings so later cases trust the CA again.
        if (!savedSettings.isEmpty()) {
            QFile file(settings);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(savedSettings);
            file.close();
            mService.context().settings = ServiceSettings::FromFile(ServiceSettings::DefaultPath());
        }
        if (step != "login") {
            // Stored tokens: an outage opens the main window, marked offline.
            verifyOpenedOffline(events);
            return;
        }
        // At least the first step, the alert, "close connect" and "quit 0".
        QVERIFY2(events.size() >= 4, qPrintable(events.join(" / ")));
        QCOMPARE(events.mid(events.size() - 2), QStringList({"close connect", "quit 0"}));
        // The alert is third from the end, just before "close connect" and "quit 0".
        const QString alert = events[events.size() - 3];
        // "alert: " alone is 7 characters, so a length over 10 requires some text after the
        // prefix.
        QVERIFY2(alert.startsWith("alert: ") && alert.size() > 10, qPrintable(alert));
        // A connection failure never uses the unreadable-answer text.
        QVERIFY(!alert.contains(kNotConnected));
        // What a person can do comes first, the connection's own reason last.
        QVERIFY2(alert.startsWith("alert: " + UserAuthenticator::ConnectionFailureText({})),
                 qPrintable(alert));
        QCOMPARE(mAuth->state(), State::Ended);
        if (failure == "timeout")
            QVERIFY2(alert.contains("time", Qt::CaseInsensitive), qPrintable(alert));
        if (failure == "tls")
            QVERIFY2(alert.contains("certificate", Qt::CaseInsensitive) ||
                         alert.contains("SSL", Qt::CaseInsensitive),
                     qPrintable(alert));
    }

    // A reason from outside (a proxy, the TLS library) is shown cut to a few hundred characters,
    // between whole characters.
    void connectionFailureTextCutsTheReason_data() {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("shown");
        QTest::newRow("short") << "Connection refused"
                               << "Connection refused";
        // 1 << 20 is 1,048,576 characters, shown as the first 299 followed by one ellipsis
        // character.
        QTest::newRow("long") << QString(1 << 20, 'x') << QString(299, 'x') + QChar(0x2026);
        // An emoji (two UTF-16 units) across the cut is left out whole.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("pair at the cut")
            << QString(298, 'x') + emoji + QString(10, 'y') << QString(298, 'x') + QChar(0x2026);
    }
    void connectionFailureTextCutsTheReason() {
        QFETCH(QString, reason);
        QFETCH(QString, shown);
        const QString advice = UserAuthenticator::ConnectionFailureText({});
        // With an empty reason the text is only the advice, which is then the prefix for any
        // reason.
        QVERIFY(advice.contains("try again in a few minutes"));
        // The cut reason follows the advice directly, with nothing in between.
        QCOMPARE(UserAuthenticator::ConnectionFailureText(reason), advice + shown);
    }

    // Every request reports one RequestResult, and the older two signals carry the same facts.
    void requestReportsOneResult_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("drop");
        QTest::addRow("ok") << 200 << false;
        QTest::addRow("refused") << 404 << false;
        QTest::addRow("no answer") << -1 << true;
    }
    void requestReportsOneResult() {
        QFETCH(int, status);
        QFETCH(bool, drop);
        const QString path = QStringLiteral("/api/user-zunotv");
        // Each row returns the same small JSON body with its status; the drop row closes the
        // connection instead of answering.
        QVERIFY(mService.setOverride("GET", path, status, QStringLiteral("{\"x\":1}"), 0, drop));
        // A connection kept from a case that trusted a different CA would fail its handshake.
        HttpConnection::Network()->clearConnectionCache();
        // Uses HttpConnection directly, without the authenticator, to check its own reporting.
        HttpConnection connection(mService.context());
        QSignalSpy completed(&connection, &HttpConnection::Completed);
        connection.Send("GET", QUrl(mService.baseUrl().toString() + path));
        QVERIFY(completed.wait(15000));
        // A short wait after the first Completed lets a duplicate arrive, so the count below
        // catches it.
        QTest::qWait(20);
        QCOMPARE(completed.size(), 1);
        const auto result = completed.first().first().value<RequestResult>();
        QVERIFY2(result.answered != drop, qPrintable(result.reason));
        QCOMPARE(result.IsOK(), status == 200);
        if (drop) {
            // A dropped request reports status 0 and always gives a reason.
            QCOMPARE(result.status, 0);
            QVERIFY(!result.reason.isEmpty());
            return;
        }
        QCOMPARE(result.status, status);
        // An answered request keeps its body even when the status is 404, although IsOK is then
        // false.
        QCOMPARE(result.body, QByteArray("{\"x\":1}"));
    }
};

// Runs the cases under QCoreApplication, with no widgets.
QTEST_GUILESS_MAIN(TestAuthenticator)
#include "tst_Authenticator.moc"
