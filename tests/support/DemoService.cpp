#include "support/DemoService.h"

#include "base/ServiceSettings.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QStandardPaths>
#include <QTimer>

namespace {
// How long start waits for the ready line once the process runs; the failure message shows it in
// whole seconds (30000 gives "30 s").
constexpr int kReadyTimeoutMs = 30000;
// Used for the wait for the process to start and for each of stop's three waits, so a process that
// ignores every request can hold stop for 30 s.
constexpr int kStopTimeoutMs = 10000;

QString scriptPath() {
    // A non-empty REELMONT_DEMO_SERVICE names another script; when it is unset or empty, the path
    // fixed in the source tree at build time is used.
    const QString fromEnv = qEnvironmentVariable("REELMONT_DEMO_SERVICE");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QStringLiteral(REELMONT_SOURCE_DIR "/tools/demo-service/reelmont-demo-service");
}

// Generated clips are shared by all tests of a build so each is encoded once.
QString clipCache() {
    // Same pattern: a non-empty REELMONT_DEMO_CLIP_CACHE wins, otherwise a folder in the build
    // tree is used.
    const QString fromEnv = qEnvironmentVariable("REELMONT_DEMO_CLIP_CACHE");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QStringLiteral(REELMONT_BINARY_DIR "/demo-service-clips");
}
} // namespace

// The context starts with default settings and the shared TestPrefs store; start replaces only its
// settings, so the store stays the same object across restarts.
DemoService::DemoService(QObject* parent)
    : QObject(parent), mNetwork(new QNetworkAccessManager(this)), mContext{{}, TestPrefs::Store()} {
    // Server logs go to the test's own stderr, so a failing start explains itself.
    mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

// Ending the object ends the process through stop's close-stdin, terminate, kill sequence.
DemoService::~DemoService() {
    stop();
}

// Keeps only the latest reason and returns false, so each failing path is a single return
// statement.
bool DemoService::fail(const QString& reason) {
    mError = reason;
    return false;
}

bool DemoService::start(const QString& homeDir, int port) {
    // A second start on the same object first ends the running process; the error text is cleared
    // only after that.
    stop();
    mError.clear();
    const QString script = scriptPath();
    if (!QFileInfo::exists(script))
        return fail(QStringLiteral("The service stand-in was not found at %1").arg(script));
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return fail(QStringLiteral("python3 was not found"));

    const QDir home(homeDir);
    mDataDir = home.absoluteFilePath(QStringLiteral("demo-service"));
    mSettingsFile = home.absoluteFilePath(QStringLiteral(".config/Reelmont/service.json"));
    // Passing "--second-port 0" leaves the second port to the service, and --exit-on-stdin-eof
    // pairs with stop closing the write channel.
    mProcess.start(python,
                   {script, QStringLiteral("--data-dir"), mDataDir, QStringLiteral("--port"),
                    QString::number(port), QStringLiteral("--second-port"), QStringLiteral("0"),
                    QStringLiteral("--settings-out"), mSettingsFile, QStringLiteral("--clip-cache"),
                    clipCache(), QStringLiteral("--exit-on-stdin-eof")});
    if (!mProcess.waitForStarted(kStopTimeoutMs))
        return fail(
            QStringLiteral("The service stand-in did not start: %1").arg(mProcess.errorString()));

    // The ready line is the first full line on standard output. Each round checks that the process
    // still runs, so an early exit fails at once with its exit code rather than waiting out 30 s.
    const QDeadlineTimer deadline(kReadyTimeoutMs);
    while (!mProcess.canReadLine()) {
        if (mProcess.state() != QProcess::Running)
            return fail(QStringLiteral("The service stand-in exited with code %1 before it was "
                                       "ready")
                            .arg(mProcess.exitCode()));
        if (deadline.hasExpired()) {
            stop();
            return fail(QStringLiteral("The service stand-in was not ready within %1 s")
                            .arg(kReadyTimeoutMs / 1000));
        }
        mProcess.waitForReadyRead(int(deadline.remainingTime()));
    }

    const QByteArray line = mProcess.readLine();
    // A line that is not a JSON object gives an empty object, whose values read as false, 0 or
    // empty, and the check below then fails.
    const QJsonObject ready = QJsonDocument::fromJson(line).object();
    mPort = ready.value(QLatin1String("port")).toInt();
    mSecondPort = ready.value(QLatin1String("second_port")).toInt();
    mCaFile = ready.value(QLatin1String("ca_file")).toString();
    mControlToken = ready.value(QLatin1String("control_token")).toString();
    mEmail = ready.value(QLatin1String("email")).toString();
    mPassword = ready.value(QLatin1String("password")).toString();
    // Only ready, a positive port and a CA path are required; a missing second_port or
    // control_token reads as 0 or empty and is not caught.
    if (!ready.value(QLatin1String("ready")).toBool() || mPort <= 0 || mCaFile.isEmpty()) {
        stop();
        return fail(
            QStringLiteral("Unexpected ready line: %1").arg(QString::fromUtf8(line.trimmed())));
    }

    // A file that holds no PEM certificate also fails, and the process is stopped first so it is
    // not left running.
    const QList<QSslCertificate> ca = QSslCertificate::fromPath(mCaFile, QSsl::Pem);
    if (ca.isEmpty()) {
        stop();
        return fail(QStringLiteral("No certificate in %1").arg(mCaFile));
    }
    // The CA is added to the default trust list, not put in its place.
    mSsl = QSslConfiguration::defaultConfiguration();
    mSsl.addCaCertificates(ca);

    // Until a start succeeds, context() holds default-constructed settings.
    mContext.settings = ServiceSettings::FromFile(mSettingsFile);
    return true;
}

void DemoService::stop() {
    if (mProcess.state() != QProcess::NotRunning) {
        // Closing stdin is the stand-in's signal to exit.
        mProcess.closeWriteChannel();
        // If the process ignores the closed stdin for 10 s it is terminated, then killed, with
        // another 10 s wait after each step.
        if (!mProcess.waitForFinished(kStopTimeoutMs)) {
            mProcess.terminate();
            if (!mProcess.waitForFinished(kStopTimeoutMs)) {
                mProcess.kill();
                mProcess.waitForFinished(kStopTimeoutMs);
            }
        }
    }
    // Zeroing the ports makes request, and every call built on it, answer "not running" after a
    // stop, even though the CA path and the token are kept.
    mPort = 0;
    mSecondPort = 0;
}

bool DemoService::isRunning() const {
    return mProcess.state() == QProcess::Running;
}

QString DemoService::host() const {
    return QStringLiteral("127.0.0.1:%1").arg(mPort);
}

QUrl DemoService::baseUrl() const {
    return QUrl(QStringLiteral("https://") + host());
}

DemoService::Reply DemoService::request(const QByteArray& method, const QString& pathAndQuery,
                                        const QByteArray& body,
                                        const QList<QPair<QByteArray, QByteArray>>& headers,
                                        int timeoutMs) {
    Reply result;
    if (mPort <= 0) {
        result.error = QStringLiteral("The service stand-in is not running");
        return result;
    }
    // pathAndQuery is appended to the text of the base URL as is, so it must begin with "/" (as
    // "/oauth/token" does).
    QNetworkRequest req(QUrl(baseUrl().toString() + pathAndQuery));
    req.setSslConfiguration(mSsl);
    req.setTransferTimeout(timeoutMs);
    // The caller's headers go first; a JSON content type is added only for a non-empty body with
    // no Content-Type header in any letter case, so signIn's form type is kept.
    bool hasContentType = false;
    for (const auto& [name, value] : headers) {
        req.setRawHeader(name, value);
        hasContentType |= name.compare("Content-Type", Qt::CaseInsensitive) == 0;
    }
    if (!body.isEmpty() && !hasContentType)
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));

    QNetworkReply* reply = mNetwork->sendCustomRequest(req, method, body);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    // A backstop one second past the transfer timeout, so the loop cannot wait forever if finished
    // never comes.
    deadline.start(timeoutMs + 1000);
    // A reply can finish before the loop starts; exec would then wait for a finished signal that
    // has already passed.
    if (!reply->isFinished())
        loop.exec();
    // A reply still running when the backstop fires is aborted before it is read.
    if (!reply->isFinished())
        reply->abort();

    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    // Any HTTP answer, 404 or 500 included, leaves error empty; only the lack of an answer fills
    // it.
    if (result.status == 0)
        result.error = reply->errorString();
    reply->deleteLater();
    return result;
}

bool DemoService::control(const QByteArray& method, const QString& path, const QJsonObject& payload,
                          QByteArray* answer) {
    // Only POST carries the JSON payload; GET and DELETE are sent with an empty body, and so with
    // no content type.
    const QByteArray body =
        method == "POST" ? QJsonDocument(payload).toJson(QJsonDocument::Compact) : QByteArray();
    const Reply reply = request(method, QStringLiteral("/_control/") + path, body,
                                {{"X-Control-Token", mControlToken.toUtf8()}});
    // The body is handed back even when the status is not 200, so the caller can see what the
    // service said.
    if (answer)
        *answer = reply.body;
    // Anything other than 200 fails; the message holds the network error if there was one,
    // otherwise the response body.
    if (reply.status != 200)
        return fail(QStringLiteral("Control %1 %2 failed: %3 %4")
                        .arg(QString::fromLatin1(method), path)
                        .arg(reply.status)
                        .arg(reply.error.isEmpty() ? QString::fromUtf8(reply.body) : reply.error));
    return true;
}

bool DemoService::setOverride(const QString& method, const QString& path, int status,
                              const QString& body, int delayMs, bool drop, int times) {
    QJsonObject rule{{QStringLiteral("method"), method},
                     {QStringLiteral("path"), path},
                     {QStringLiteral("body"), body},
                     {QStringLiteral("delay_ms"), delayMs},
                     {QStringLiteral("drop"), drop}};
    // A negative status or times is left out of the rule: status -1 with delayMs 500 gives a rule
    // that only delays, and times -1 gives one that applies always.
    if (status >= 0)
        rule.insert(QStringLiteral("status"), status);
    if (times >= 0)
        rule.insert(QStringLiteral("times"), times);
    return setOverride(rule);
}

bool DemoService::setOverride(const QJsonObject& rule) {
    return control("POST", QStringLiteral("override"), rule);
}

bool DemoService::reset() {
    return control("POST", QStringLiteral("reset"));
}

QStringList DemoService::requestedPaths(const QString& prefix) {
    QStringList paths;
    // When reading the log fails, the array is empty, so the list is empty and the reason is in
    // errorString().
    for (const QJsonValue& entry : requestLog()) {
        const QString path = entry.toObject().value(QStringLiteral("path")).toString();
        if (path.startsWith(prefix))
            paths << path;
    }
    return paths;
}

QJsonArray DemoService::requestLog() {
    QByteArray answer;
    if (!control("GET", QStringLiteral("log"), {}, &answer))
        return {};
    // A body that is not a JSON array also gives an empty array, but records no error.
    return QJsonDocument::fromJson(answer).array();
}

bool DemoService::clearLog() {
    return control("DELETE", QStringLiteral("log"));
}

bool DemoService::expireAccess() {
    return control("POST", QStringLiteral("tokens"),
                   {{QStringLiteral("action"), QStringLiteral("expire_access")}});
}

bool DemoService::setYouTubeDialogs(const QStringList& dialogs) {
    return control("POST", QStringLiteral("youtube-dialogs"),
                   {{QStringLiteral("dialogs"), QJsonArray::fromStringList(dialogs)}});
}

bool DemoService::revokeAll() {
    return control("POST", QStringLiteral("tokens"),
                   {{QStringLiteral("action"), QStringLiteral("revoke_all")}});
}

bool DemoService::signIn(QString* accessToken, QString* refreshToken, const QString& email,
                         const QString& password) {
    // The secret comes from the settings file the service wrote, so signing in needs a successful
    // start first.
    QFile settings(mSettingsFile);
    if (!settings.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot read %1").arg(mSettingsFile));
    const QString secret = QJsonDocument::fromJson(settings.readAll())
                               .object()
                               .value(QLatin1String("client_secret"))
                               .toString();
    const auto field = [](const char* name, const QString& value) {
        // Each value is UTF-8 percent-encoded, so '&' or '=' in a password cannot split the form.
        return QByteArray(name) + '=' + value.toUtf8().toPercentEncoding();
    };
    // An empty email or password falls back to the demo account taken from the ready line.
    const QByteArray form = field("grant_type", QStringLiteral("password")) + '&' +
                            field("client_id", QStringLiteral("2")) + '&' +
                            field("client_secret", secret) + '&' +
                            field("username", email.isEmpty() ? mEmail : email) + '&' +
                            field("password", password.isEmpty() ? mPassword : password) + '&' +
                            field("scope", QStringLiteral("*"));
    const Reply reply = request("POST", QStringLiteral("/oauth/token"), form,
                                {{"Content-Type", "application/x-www-form-urlencoded"}});
    const QJsonObject answer = QJsonDocument::fromJson(reply.body).object();
    const QString access = answer.value(QLatin1String("access_token")).toString();
    const QString refresh = answer.value(QLatin1String("refresh_token")).toString();
    // A 200 answer that lacks either token also fails, and the raw body goes into the message.
    if (reply.status != 200 || access.isEmpty() || refresh.isEmpty())
        return fail(QStringLiteral("Sign-in refused: %1 %2")
                        .arg(reply.status)
                        .arg(QString::fromUtf8(reply.body)));
    // Either out-pointer may be null; only the ones given are written, and only on success.
    if (accessToken)
        *accessToken = access;
    if (refreshToken)
        *refreshToken = refresh;
    return true;
}
