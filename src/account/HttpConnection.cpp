/*
 * Runs one QNetworkReply at a time on a shared QNetworkAccessManager. Headers and content set
 * beforehand apply to every later Send. Send aborts any reply still in flight and replaces Qt's
 * transfer time-out with its own single-shot deadline. Body bytes collect in mBody as they arrive.
 * When the reply finishes, the result is sorted into an answer or a failure and reported through
 * Completed, then through ContentReceived or Error. mReply marks the current reply, so signals
 * from a replaced reply leave the deadline alone.
 */
#include "account/HttpConnection.h"

#include "app/ServiceSettings.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

HttpConnection::HttpConnection(QObject* parent) : QObject(parent) {
    mDeadline.setSingleShot(true);
    // Fires only while a reply is current. mTimedOut lets FailureReason and ResultOf report the
    // abort as a time-out.
    connect(&mDeadline, &QTimer::timeout, this, [this] {
        if (QNetworkReply* reply = mReply.data()) {
            mTimedOut = true;
            // Reported through finished, as a cancelled reply.
            reply->abort();
        }
    });
}

QString HttpConnection::TimedOutReason() {
    return QStringLiteral("Connection timed out");
}

HttpConnection::~HttpConnection() {
    // Abort disconnects the reply first, so none of its signals reach this object once it is gone.
    Abort();
}

void HttpConnection::SetRequestHeader(const QByteArray& name, const QByteArray& value) {
    // Names are matched without regard to case: "content-type" after "Content-Type" replaces the
    // value but keeps the first spelling and position.
    for (auto& h : mHeaders)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    mHeaders.append({name, value});
}

void HttpConnection::SetRequestContent(const QByteArray& body, const QByteArray& contentType) {
    // Kept across calls, so every later Send carries the same body until this is called again.
    mContent = body;
    mContentType = contentType;
}

QNetworkAccessManager* HttpConnection::Network() {
    // Created once and never deleted. Replies are not auto-deleted because this class schedules
    // their deletion itself.
    static QNetworkAccessManager* manager = [] {
        auto* m = new QNetworkAccessManager();
        m->setAutoDeleteReplies(false);
        return m;
    }();
    return manager;
}

void HttpConnection::PrepareRequest(QNetworkRequest& request) {
    // Extra certificates are added to the default set, never replacing it, and peer verification
    // is always required.
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    const ServiceSettings& settings = ServiceSettings::current();
    if (!settings.extraCertificates.isEmpty())
        ssl.addCaCertificates(settings.extraCertificates);
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(ssl);
}

void HttpConnection::Send(const QByteArray& method, const QUrl& url) {
    Abort();
    // Cleared so no bytes of the previous reply leak into this one.
    mBody.clear();
    mTimedOut = false;
    QNetworkRequest request(url);
    PrepareRequest(request);
    // Our own deadline below: Qt's transfer time-out already runs while a request is queued and
    // restarts with every byte.
    request.setTransferTimeout(0);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    for (const auto& h : mHeaders)
        request.setRawHeader(h.first, h.second);
    if (!mContentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, mContentType);

    QNetworkReply* reply = nullptr;
    // POST and PUT always take the body overload, even with empty content; other methods do only
    // when content is set.
    if (mContent.isEmpty() && method != "POST" && method != "PUT")
        reply = Network()->sendCustomRequest(request, method);
    else
        reply = Network()->sendCustomRequest(request, method, mContent);
    mReply = reply;
    mDeadline.setInterval(mTimeoutMs);
    // Stopped here, so the clock stays off until the first transfer signal below.
    mDeadline.stop();

    // The clock starts at the first sign of the transfer itself; under the silence rule every
    // sign of life starts it again.
    const auto started = [this, reply] {
        // Under the other rule only the first sign starts the deadline, so it counts from there;
        // later signs leave it running.
        if (mReply == reply && (!mDeadline.isActive() || mTimeoutRule == TimeoutRule::Silence))
            mDeadline.start();
    };
    connect(reply, &QNetworkReply::socketStartedConnecting, this, started);
    connect(reply, &QNetworkReply::requestSent, this, started);
    connect(reply, &QNetworkReply::metaDataChanged, this, started);
    connect(reply, &QNetworkReply::uploadProgress, this, started);
    connect(reply, &QNetworkReply::downloadProgress, this, started);
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (mReply == reply && mTimeoutRule == TimeoutRule::Silence)
            mDeadline.start();
        DataArrived(reply);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // Only the current reply clears mReply and stops the deadline, but Finished still runs for
        // it.
        if (mReply == reply) {
            mReply = nullptr;
            mDeadline.stop();
        }
        // Deferred, so the reply stays valid while Finished reads it.
        reply->deleteLater();
        Finished(reply);
    });
}

void HttpConnection::Abort() {
    mDeadline.stop();
    if (QNetworkReply* reply = mReply.data()) {
        mReply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void HttpConnection::DataArrived(QNetworkReply* reply) {
    // A reply that is no longer open is not read.
    if (reply->isOpen())
        mBody += reply->readAll();
}

QString HttpConnection::FailureReason(const QNetworkReply* reply) const {
    // Our own Abort() disconnects first, so a cancelled reply that reaches us ran out of time;
    // Qt calls that "Operation canceled", which would tell the user nothing.
    if (mTimedOut || reply->error() == QNetworkReply::OperationCanceledError)
        return TimedOutReason();
    return reply->errorString();
}

void HttpConnection::Finished(QNetworkReply* reply) {
    DataArrived(reply);
    // Cleared before reporting, so a slot that calls Send again starts with an empty body.
    const QByteArray body = mBody;
    mBody.clear();
    Report(ResultOf(reply, body));
}

RequestResult HttpConnection::ResultOf(QNetworkReply* reply, const QByteArray& body) const {
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int code = int(reply->error());
    // An HTTP answer of any status is content; only a request that got no answer is an error.
    if (status.isValid() && reply->error() != QNetworkReply::OperationCanceledError && !mTimedOut)
        return RequestResult::Answer(reply->url(), status.toInt(), body, code);
    return RequestResult::Failure(FailureReason(reply), code, reply->url());
}

void HttpConnection::Report(const RequestResult& result) {
    // Completed always comes first, followed by exactly one of ContentReceived or Error.
    emit Completed(result);
    if (result.answered)
        emit ContentReceived(result.url, result.status, result.body);
    else
        emit Error(result.reason);
}
