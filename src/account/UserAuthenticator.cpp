#include "account/UserAuthenticator.h"
#include "net/HttpConnection.h"

#include "account/StartupDecision.h"
#include "base/Prefs.h"
#include "base/ServiceContext.h"
#include "base/SystemLog.h"
#include "net/ServiceRequest.h"

#include <QJsonObject>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

const QString kNotConnected = QStringLiteral(
    "Could not connect to Brenlow server. Please check your Internet connection and try again.");
const QString kClientId = QStringLiteral("2");

int& RequestTimeoutSetting() {
    static int ms = HttpConnection::DefaultTimeoutMs;
    return ms;
}

// A member that must be text: anything else reads as empty, which fails the step.
QString TextMember(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    return v.isString() ? v.toString() : QString();
}

// A parsed body as a JSON object. Parsing is the caller's step, so it can tell an answer that is
// not JSON at all from JSON of another shape.
Outcome<QJsonObject> ReadObject(const Outcome<QJsonDocument>& doc) {
    if (!doc)
        return Outcome<QJsonObject>::Failed(doc.Error());
    if (!doc.Value().isObject())
        return Outcome<QJsonObject>::Failed(QStringLiteral("JSON that is not an object"));
    return doc.Value().object();
}

bool IsJsonObject(const QByteArray& body) {
    return ReadObject(ServiceRequest::ParseJson(body)).Ok();
}

constexpr int kFirstRetryMs = 15000;

// Outside text in an alert: a few hundred characters at most (laying out megabytes takes
// minutes), cut between whole characters.
QString Shortened(const QString& text) {
    constexpr qsizetype kMaxShown = 300;
    if (text.size() <= kMaxShown)
        return text;
    qsizetype cut = kMaxShown - 1;
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

} // namespace

int UserAuthenticator::FirstRetryInterval() {
    static const int ms = [] {
        bool ok = false;
        const int value = qEnvironmentVariableIntValue("REELMONT_TEST_RETRY_MS", &ok);
        return ok && value > 0 ? value : kFirstRetryMs;
    }();
    return ms;
}

int UserAuthenticator::LongestRetryInterval() {
    return 20 * FirstRetryInterval();
}

int UserAuthenticator::NextCheckInMs() const {
    if (!mOffline || !mRetryTimer || !mRetryTimer->isActive())
        return 0;
    return std::max(0, mRetryTimer->remainingTime());
}

UserAuthenticator::UserAuthenticator(const ServiceContext& context, QObject* parent)
    : QObject(parent), mContext(context) {
    // Direct: heard while the answering request is still running, so the check's own answer
    // arrives while that check is under way and cannot start another.
    if (mContext.answers)
        connect(mContext.answers.get(), &ServiceAnswers::Answered, this,
                &UserAuthenticator::CheckNow, Qt::DirectConnection);
}

QUrl UserAuthenticator::PasswordResetAddress() const {
    return ServiceRequest::Address(mContext, QStringLiteral("/password/reset"));
}

void UserAuthenticator::SetRequestTimeout(int ms) {
    RequestTimeoutSetting() = ms > 0 ? ms : HttpConnection::DefaultTimeoutMs;
}

int UserAuthenticator::RequestTimeout() {
    return RequestTimeoutSetting();
}

void UserAuthenticator::SetState(State state) {
    if (mState == state)
        return;
    mState = state;
    emit StateChanged(state);
}

Outcome<UserAuthenticator::Tokens> UserAuthenticator::ReadTokenAnswer(const QByteArray& body) {
    const Outcome<QJsonDocument> doc = ServiceRequest::ParseJson(body);
    if (!doc)
        return Outcome<Tokens>::Failed(doc.Error());
    const Outcome<QJsonObject> object = ReadObject(doc);
    if (!object)
        return Outcome<Tokens>::Missing(object.Error());
    const QJsonObject& o = object.Value();
    Tokens tokens;
    tokens.accessToken = TextMember(o, QStringLiteral("access_token"));
    if (!tokens.accessToken.isEmpty())
        tokens.refreshToken = TextMember(o, QStringLiteral("refresh_token"));
    if (tokens.accessToken.isEmpty() || tokens.refreshToken.isEmpty())
        return Outcome<Tokens>::Missing(QString());
    return tokens;
}

Outcome<UserAuthenticator::Account> UserAuthenticator::ReadAccountAnswer(const QByteArray& body) {
    const Outcome<QJsonDocument> doc = ServiceRequest::ParseJson(body);
    if (!doc)
        return Outcome<Account>::Failed(doc.Error());
    const Outcome<QJsonObject> object = ReadObject(doc);
    if (!object)
        return Outcome<Account>::Missing(object.Error());
    const QJsonObject& o = object.Value();
    Account account;
    account.name = TextMember(o, QStringLiteral("name"));
    const QJsonValue zunotv = o.value(QStringLiteral("zunotv"));
    const bool allowed = zunotv.isBool() && zunotv.toBool();
    // "id" must be a whole number; JSON numbers arrive as doubles.
    const QJsonValue id = o.value(QStringLiteral("id"));
    bool idOk = false;
    if (id.isDouble()) {
        const double d = id.toDouble();
        idOk = std::isfinite(d) && std::trunc(d) == d && std::fabs(d) <= 9007199254740992.0;
        if (idOk)
            account.id = id.toInteger();
    }
    if (account.name.isEmpty() || !allowed || !idOk)
        return Outcome<Account>::Missing(QString());
    return account;
}

QString UserAuthenticator::ConnectionFailureText(const QString& reason) {
    return QStringLiteral("Reelmont could not reach the Brenlow service. Check that this computer "
                          "is connected to the network; the service may also be down for a "
                          "while, so try again in a few minutes.\n\n") +
           Shortened(reason);
}

QString UserAuthenticator::Pref(PrefKey key) const {
    return mContext.prefs.Get(key).toString();
}

bool UserAuthenticator::HasPref(PrefKey key) const {
    return mContext.prefs.HasValue(key);
}

void UserAuthenticator::SetPref(PrefKey key, const QVariant& value) {
    mContext.prefs.Set(key, value);
}

void UserAuthenticator::AgreementAccepted() {
    if (StartupDecision::Choose(mContext.prefs) == StartupDecision::FirstWindow::Connect)
        emit ShowConnectWindow();
    else
        emit ShowLoginWindow();
}

void UserAuthenticator::ConnectWith(const QString& account, const QString& password) {
    mUserAccount = account;
    mPassword = password;
    emit ShowConnectWindow();
}

void UserAuthenticator::ConnectWindowOpened() {
    // Cancelled before the window was up: the program is ending, nothing more is sent.
    if (mState == State::Ended)
        return;
    SetState(State::Connecting);
    mInBackground = false;
    if (HasPref(PrefKey::AccessToken) && HasPref(PrefKey::RefreshToken)) {
        mCheckingStoredTokens = true;
        SetState(State::Validating);
        QueueStep(Step::Validate);
    } else if (!mUserAccount.isEmpty() && !mPassword.isEmpty()) {
        SetState(State::SigningIn);
        QueueStep(Step::Login);
    } else {
        SetState(State::SignedOut);
        // The sign-in window first: closing the last open window would end the program.
        emit ShowLoginWindow();
        emit CloseConnectWindow();
    }
}

void UserAuthenticator::LoginUser() {
    auto* socket = new HttpConnection(mContext, this);
    ServiceRequest::SetFormContent(
        *socket, {{QStringLiteral("grant_type"), QStringLiteral("password")},
                  {QStringLiteral("client_id"), kClientId},
                  {QStringLiteral("client_secret"), mContext.settings.clientSecret},
                  {QStringLiteral("username"), mUserAccount},
                  {QStringLiteral("password"), mPassword},
                  {QStringLiteral("scope"), QStringLiteral("*")}});
    mUserAccount.clear();
    mPassword.clear();
    // A person is signing in: a failure is reported to them.
    mCheckingStoredTokens = false;
    SetState(State::SigningIn);
    SendRequest(socket, "POST", QStringLiteral("/oauth/token"), &UserAuthenticator::OnSignInAnswer);
}

void UserAuthenticator::RefreshUser() {
    SetState(State::Refreshing);
    if (Pref(PrefKey::AccessToken).isEmpty() || Pref(PrefKey::RefreshToken).isEmpty()) {
        SignOut(false);
        return;
    }
    auto* socket = new HttpConnection(mContext, this);
    ServiceRequest::SetFormContent(
        *socket, {{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                  {QStringLiteral("client_id"), kClientId},
                  {QStringLiteral("client_secret"), mContext.settings.clientSecret},
                  {QStringLiteral("refresh_token"), Pref(PrefKey::RefreshToken)},
                  {QStringLiteral("scope"), QStringLiteral("*")}});
    SendRequest(socket, "POST", QStringLiteral("/oauth/token"),
                &UserAuthenticator::OnRefreshAnswer);
}

void UserAuthenticator::ValidateUser() {
    auto* socket = new HttpConnection(mContext, this);
    ServiceRequest::AddApiHeaders(*socket, mContext.prefs);
    SetState(State::Validating);
    SendRequest(socket, "GET", QStringLiteral("/api/user-zunotv"),
                &UserAuthenticator::OnValidateAnswer);
}

void UserAuthenticator::SendRequest(HttpConnection* socket, const QByteArray& method,
                                    const QString& path,
                                    void (UserAuthenticator::*onAnswer)(const QByteArray&)) {
    socket->SetTimeout(RequestTimeout());
    connect(socket, &HttpConnection::Completed, this,
            [this, socket, onAnswer, run = mRun](const RequestResult& result) {
                socket->deleteLater();
                // An answer to a flow that was cancelled or started again since says nothing.
                if (run != mRun || mState == State::Ended)
                    return;
                // Only the service's own answer can refuse stored tokens: an error page of the
                // service or of a proxy between says nothing about them.
                if (mCheckingStoredTokens && result.answered && result.status >= 500) {
                    GoOffline(QStringLiteral("HTTP status %1").arg(result.status));
                    return;
                }
                if (mCheckingStoredTokens && result.answered && !IsJsonObject(result.body)) {
                    GoOffline(QStringLiteral("HTTP status %1, an answer that is not the "
                                             "service's JSON")
                                  .arg(result.status));
                    return;
                }
                if (result.answered)
                    (this->*onAnswer)(result.body);
                else
                    OnRequestFailed(result.reason);
            });
    socket->Send(method, ServiceRequest::Address(mContext, path));
}

void UserAuthenticator::SignOut(bool keepUserId) {
    mAuthAttempts = 0;
    SetPref(PrefKey::Name, QVariant());
    if (!keepUserId)
        SetPref(PrefKey::UserId, QVariant());
    SetPref(PrefKey::AccessToken, QVariant());
    SetPref(PrefKey::RefreshToken, QVariant());
    mPassword.clear();
    mUserAccount.clear();
    const bool mainWindowUp = mInBackground;
    mInBackground = false;
    mCheckingStoredTokens = false;
    mEarlyCheck = false;
    if (mRetryTimer)
        mRetryTimer->stop();
    SetOffline(false);
    SetState(State::SignedOut);
    emit ShowLoginWindow();
    emit CloseConnectWindow();
    if (mainWindowUp)
        emit CloseMainWindow();
}

void UserAuthenticator::GoOffline(const QString& reason) {
    const bool opening = !mInBackground;
    mInBackground = false;
    mAuthAttempts = 0;
    if (!mOffline)
        mRetryMs = FirstRetryInterval();
    else if (!mEarlyCheck)
        mRetryMs = std::min(2 * mRetryMs, LongestRetryInterval());
    mEarlyCheck = false;
    if (!mRetryTimer) {
        mRetryTimer = new QTimer(this);
        mRetryTimer->setSingleShot(true);
        // A coarse timer may be set up to 5% later than asked, and the main window shows the
        // wait it reports: 60 s would read "2 min".
        mRetryTimer->setTimerType(Qt::PreciseTimer);
        connect(mRetryTimer, &QTimer::timeout, this, [this] {
            mEarlyCheck = false;
            StartCheck();
        });
    }
    mRetryTimer->start(mRetryMs);
    SystemLog::error(QStringLiteral("Sign-in check: the service could not be reached (%1); "
                                    "trying again in %2 s.")
                         .arg(reason)
                         .arg(mRetryMs / 1000.0));
    SetState(State::SignedIn);
    SetOffline(true);
    emit NextCheckChanged();
    if (!opening)
        return;
    // The main window first: closing the last open window would end the program.
    emit ShowMainWindow(QStringLiteral("Reelmont for ") + Pref(PrefKey::Name));
    emit CloseConnectWindow();
    emit CloseLoginWindow();
}

void UserAuthenticator::SetOffline(bool offline) {
    if (mOffline == offline)
        return;
    mOffline = offline;
    emit OfflineChanged(offline);
}

void UserAuthenticator::CheckNow() {
    // While a check runs the state is Validating or Refreshing.
    if (!mOffline || mState != State::SignedIn || mInBackground)
        return;
    if (mRetryTimer)
        mRetryTimer->stop();
    mEarlyCheck = true;
    StartCheck();
}

void UserAuthenticator::StartCheck() {
    if (!mOffline || mState != State::SignedIn)
        return;
    if (!HasPref(PrefKey::AccessToken) || !HasPref(PrefKey::RefreshToken)) {
        SetOffline(false);
        return;
    }
    mInBackground = true;
    mCheckingStoredTokens = true;
    mAuthAttempts = 0;
    emit NextCheckChanged();
    ValidateUser();
}

void UserAuthenticator::QueueStep(Step step) {
    emit StepQueued(step);
    const State expected = mState;
    const quint64 serial = ++mStepSerial;
    QMetaObject::invokeMethod(
        this,
        [this, step, expected, serial] {
            // Cancelled, ended or started again meanwhile: the step is no longer wanted.
            if (serial != mStepSerial || mState != expected)
                return;
            switch (step) {
            case Step::Login:
                LoginUser();
                break;
            case Step::Refresh:
                RefreshUser();
                break;
            case Step::Validate:
                ValidateUser();
                break;
            }
        },
        Qt::QueuedConnection);
}

void UserAuthenticator::EndAfterAlert(const QString& text) {
    SetState(State::Ended);
    // The alert first: closing the last open window would end the program before it shows.
    emit AlertThenQuit(text, 0);
    emit CloseConnectWindow();
}

void UserAuthenticator::NotJson() {
    if (mCheckingStoredTokens) {
        GoOffline(QStringLiteral("an answer that is not JSON"));
        return;
    }
    EndAfterAlert(kNotConnected);
}

void UserAuthenticator::OnSignInAnswer(const QByteArray& body) {
    TokensReceived(body, false);
}

// A failed refresh keeps "userid"; a failed sign-in clears it.
void UserAuthenticator::OnRefreshAnswer(const QByteArray& body) {
    TokensReceived(body, true);
}

void UserAuthenticator::TokensReceived(const QByteArray& body, bool keepUserId) {
    const Outcome<Tokens> answer = ReadTokenAnswer(body);
    if (!answer && !answer.IsMissing()) {
        NotJson();
        return;
    }
    if (!answer) {
        // The sign-in window returns as after a refusal, which says nothing of an answer that
        // could not be read.
        if (!answer.Error().isEmpty())
            SystemLog::error(QStringLiteral("Sign-in: the token answer cannot be read (") +
                             answer.Error() + QStringLiteral(")."));
        // A person typed the e-mail address and password just now: the window says they were
        // refused.
        const bool typed = !keepUserId && !mCheckingStoredTokens;
        SignOut(keepUserId);
        if (typed)
            emit SignInRefused();
        return;
    }
    SetPref(PrefKey::AccessToken, answer.Value().accessToken);
    SetPref(PrefKey::RefreshToken, answer.Value().refreshToken);
    SetState(State::Validating);
    QueueStep(Step::Validate);
}

void UserAuthenticator::OnValidateAnswer(const QByteArray& body) {
    const Outcome<Account> answer = ReadAccountAnswer(body);
    if (!answer && !answer.IsMissing()) {
        NotJson();
        return;
    }
    // Taken as a refusal below, which shows nothing of an answer that could not be read.
    if (!answer.Error().isEmpty())
        SystemLog::error(QStringLiteral("Sign-in: the account answer cannot be read (") +
                         answer.Error() + QStringLiteral(")."));
    if (answer) {
        SetPref(PrefKey::Name, answer.Value().name);
        SetPref(PrefKey::UserId, QString::number(answer.Value().id));
        SetState(State::SignedIn);
        if (mInBackground) {
            // Back online: the main window (or playback) is already up.
            mInBackground = false;
            mCheckingStoredTokens = false;
            SetOffline(false);
            emit NextCheckChanged();
            return;
        }
        mCheckingStoredTokens = false;
        // The main window first: closing the last open window would end the program.
        emit ShowMainWindow(QStringLiteral("Reelmont for ") + Pref(PrefKey::Name));
        emit CloseConnectWindow();
        emit CloseLoginWindow();
        return;
    }
    if (mAuthAttempts == 0) {
        mAuthAttempts = 1;
        SetState(State::Refreshing);
        QueueStep(Step::Refresh);
        return;
    }
    SignOut(false);
}

void UserAuthenticator::OnRequestFailed(const QString& reason) {
    if (mCheckingStoredTokens) {
        GoOffline(reason);
        return;
    }
    SystemLog::error(QStringLiteral("Sign-in: the service could not be reached (") +
                     Shortened(reason) + QStringLiteral(")."));
    EndAfterAlert(ConnectionFailureText(reason));
}

Outcome<void> UserAuthenticator::LogOut() {
    if (mRetryTimer)
        mRetryTimer->stop();
    SetPref(PrefKey::AccessToken, QVariant());
    SetPref(PrefKey::RefreshToken, QVariant());
    return mContext.prefs.Save();
}

void UserAuthenticator::Reset() {
    ++mStepSerial;
    ++mRun;
    mUserAccount.clear();
    mPassword.clear();
    mAuthAttempts = 0;
    mState = State::SignedOut;
    mCheckingStoredTokens = false;
    mInBackground = false;
    mOffline = false;
    mRetryMs = 0;
    mEarlyCheck = false;
    if (mRetryTimer)
        mRetryTimer->stop();
}

void UserAuthenticator::RequestQuit(int code) {
    SetState(State::Ended);
    emit QuitRequested(code);
}
