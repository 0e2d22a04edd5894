#pragma once

#include "base/Outcome.h"
#include "base/PrefKey.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

class QTimer;
// Signs the practice in to the Brenlow service and checks that the account may use the program:
// the password grant (LoginUser), the refresh grant (RefreshUser) and the account validation
// (ValidateUser). It keeps the tokens, "name" and "userid" in the context's preferences store and
// decides every step of the sign-in flow; it opens no window. The windows follow its signals
// (AccountFlow); each step runs on the next turn of the event loop after the one that asked for
// it, so the connecting window shows before its request is sent.
class HttpConnection;
struct ServiceContext;

class UserAuthenticator : public QObject {
    Q_OBJECT
public:
    enum class State { SignedOut, Connecting, SigningIn, Validating, Refreshing, SignedIn, Ended };
    Q_ENUM(State)
    enum class Step { Login, Refresh, Validate };
    Q_ENUM(Step)

    // `context`: where the three requests go and with which client secret. The maker (the
    // application object, or a test) keeps it for the authenticator's life.
    explicit UserAuthenticator(const ServiceContext& context, QObject* parent = nullptr);
    // The service's page for a forgotten password.
    QUrl PasswordResetAddress() const;

    QString UserAccount() const { return mUserAccount; }
    void SetUserAccount(const QString& account) { mUserAccount = account; }
    bool HasPassword() const { return !mPassword.isEmpty(); }
    void SetPassword(const QString& password) { mPassword = password; }
    int AuthAttempts() const { return mAuthAttempts; }
    State state() const { return mState; }

    // The agreement was accepted: on to the connecting window when tokens are stored, else the
    // sign-in window.
    void AgreementAccepted();
    // The sign-in window's Connect: signs in with this e-mail and password through the
    // connecting window.
    void ConnectWith(const QString& account, const QString& password);
    // The connecting window opened: validate stored tokens, sign in with the typed e-mail and
    // password, or go back to the sign-in window.
    void ConnectWindowOpened();
    void LoginUser();
    void RefreshUser();
    void ValidateUser();
    // Signing out (the main window's "Sign Out"): clears both tokens and saves the preferences.
    // Why not, when the save failed.
    Outcome<void> LogOut();
    // Forgets the flow: no account, no password, no attempts, signed out (a new run).
    void Reset();
    // Ends the program (the connecting window's Cancel, and once the authenticator's alert is
    // answered).
    void RequestQuit(int code);

    // Test setting: the limit of the three requests (60 s in the product). A test shortens it to
    // see the time-out path quickly; values <= 0 restore the default.
    static void SetRequestTimeout(int ms);
    static int RequestTimeout();

    // Test setting: REELMONT_TEST_RETRY_MS, read once, replaces the first interval between checks
    // while offline (15 s); the intervals double up to twenty times the first (5 min).
    static int FirstRetryInterval();
    static int LongestRetryInterval();

    // Offline: stored tokens were not checked because the service could not be reached (no
    // answer, a 5xx status, an answer that is not the service's JSON). The main window is open
    // as if they had been accepted, and the check is tried again by itself with growing
    // intervals; an acceptance ends the offline mark, a refusal signs out.
    bool IsOffline() const { return mOffline; }
    // Milliseconds until the next check while offline; 0 while a check is under way.
    int NextCheckInMs() const;
    // Offline with no check under way: checks at once instead of waiting (the mark's "Try now",
    // or any real answer from the service). Otherwise nothing: checks never run two at a time.
    // A check asked for early that fails keeps the current interval.
    void CheckNow();

    // What the token endpoint answered: both tokens; Missing when the answer is JSON without both
    // (a refusal; the error says why when the JSON is not an object, else it is empty); Failed
    // when the body is not JSON.
    struct Tokens {
        QString accessToken;
        QString refreshToken;
    };
    static Outcome<Tokens> ReadTokenAnswer(const QByteArray& body);
    // What the validation answered: the practice, when "name" is a non-empty text, "zunotv" is
    // true and "id" is an integer; Missing and Failed as for the tokens.
    struct Account {
        QString name;
        qint64 id = 0;
    };
    static Outcome<Account> ReadAccountAnswer(const QByteArray& body);

    // The alert of a sign-in that could not reach the service: what a person can do, then the
    // connection's own reason (cut: it may be long).
    static QString ConnectionFailureText(const QString& reason);

signals:
    // A step was asked for; it runs on the next turn of the event loop unless the flow has moved
    // on by then.
    void StepQueued(UserAuthenticator::Step step);
    void ShowLoginWindow();
    // The e-mail address or password typed in the sign-in window was refused.
    void SignInRefused();
    // Show the connecting window (application-modal); it calls ConnectWindowOpened once up.
    void ShowConnectWindow();
    void CloseConnectWindow();
    void CloseLoginWindow();
    // Show the main window with this title.
    void ShowMainWindow(const QString& title);
    // The service refused the stored tokens while the main window was up (offline checks):
    // playback and the main window close; the sign-in window is already asked for.
    void CloseMainWindow();
    // Show `text`; once it is answered, RequestQuit(code). The program ends only after the alert
    // has been read.
    void AlertThenQuit(const QString& text, int code);
    void QuitRequested(int code);
    void StateChanged(UserAuthenticator::State state);
    void OfflineChanged(bool offline);
    // A check while offline was scheduled or started (NextCheckInMs changed).
    void NextCheckChanged();

public:
    // Handlers of the three connections: the answer's body, or the reason no answer came. Public
    // so that a service answer can be fed to them directly (fuzzing, tests).
    void OnSignInAnswer(const QByteArray& body);
    void OnRefreshAnswer(const QByteArray& body);
    void OnValidateAnswer(const QByteArray& body);
    void OnRequestFailed(const QString& reason);

private:
    const ServiceContext& mContext;
    // Sends `socket`'s request and hands its result to `onAnswer` or OnRequestFailed; the socket is
    // deleted once that handler has run.
    void SendRequest(HttpConnection* socket, const QByteArray& method, const QString& path,
                     void (UserAuthenticator::*onAnswer)(const QByteArray&));
    void SetState(State state);
    QString Pref(PrefKey key) const;
    bool HasPref(PrefKey key) const;
    void SetPref(PrefKey key, const QVariant& value);
    void SignOut(bool keepUserId);
    void NotJson();
    void TokensReceived(const QByteArray& body, bool keepUserId);
    // The stored tokens could not be checked: open as signed in, or stay so, and check later.
    void GoOffline(const QString& reason);
    void SetOffline(bool offline);
    void StartCheck();
    void QueueStep(Step step);
    // A person's sign-in could not reach the service: the alert, then the end.
    void EndAfterAlert(const QString& text);

    QString mUserAccount;
    QString mPassword;
    int mAuthAttempts = 0;
    // The step queued last; an older one that has not run yet is dropped.
    quint64 mStepSerial = 0;
    // Counts the flows (Reset starts a new one): answers to an earlier one are dropped.
    quint64 mRun = 0;
    State mState = State::SignedOut;
    // The running check is of stored tokens (not a person typing a password): an outage does not
    // end the program.
    bool mCheckingStoredTokens = false;
    // The running check started while offline, with the main window up.
    bool mInBackground = false;
    bool mOffline = false;
    int mRetryMs = 0;
    // The running check was asked for before its time: if it fails, the wait does not grow.
    bool mEarlyCheck = false;
    QTimer* mRetryTimer = nullptr;
};
