#include "net/HttpConnection.h"

#include "base/ServiceSettings.h"
#include "net/ServiceRequest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <cstring>

namespace {
// A request body that can be read once and never rewound. Qt sends a request again when its
// connection closes before the answer, but only when it can rewind the body: this one it
// cannot, so the request fails instead of reaching the service twice.
class OneShotBody final : public QIODevice {
public:
    explicit OneShotBody(const QByteArray& bytes) : mBytes(bytes) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override {
        return mBytes.size() - mAt + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 n = qMin(maxSize, qint64(mBytes.size()) - mAt);
        if (n <= 0)
            return -1;
        memcpy(data, mBytes.constData() + mAt, size_t(n));
        mAt += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray mBytes;
    qint64 mAt = 0;
};

bool SameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host() == b.host() &&
           a.port(a.scheme() == QLatin1String("https") ? 443 : 80) ==
               b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

QString RedirectRefused(const QUrl& to) {
    return QStringLiteral("The server sent the request on to another address (%1); it was not "
                          "followed.")
        .arg(to.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery |
                         QUrl::RemoveFragment)
                 .toString());
}
} // namespace

HttpConnection::HttpConnection(const ServiceContext& context, QObject* parent)
    : QObject(parent), mContext(context) {
    mDeadline.setSingleShot(true);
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
    Abort();
}

void HttpConnection::SetRequestHeader(const QByteArray& name, const QByteArray& value) {
    for (auto& h : mHeaders)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    mHeaders.append({name, value});
}

void HttpConnection::SetRequestContent(const QByteArray& body, const QByteArray& contentType) {
    mContent = body;
    mContentType = contentType;
}

QNetworkAccessManager* HttpConnection::Network() {
    static QNetworkAccessManager* manager = [] {
        auto* m = new QNetworkAccessManager();
        m->setAutoDeleteReplies(false);
        return m;
    }();
    return manager;
}

void HttpConnection::PrepareRequest(QNetworkRequest& request, const ServiceSettings& settings) {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    // Adding a certificate to a configuration turns off its loading of the system's roots on
    // demand (Linux): name those roots too, so the extra CA adds to them.
    if (!settings.extraCertificates.isEmpty()) {
        static const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
        ssl.setCaCertificates(system + settings.extraCertificates);
    }
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(ssl);
}

void HttpConnection::Send(const QByteArray& method, const QUrl& url) {
    Abort();
    mBody.clear();
    mTimedOut = false;
    mRefusal.clear();
    mIsWrite = method != "GET" && method != "HEAD";
    QNetworkRequest request(url);
    PrepareRequest(request, mContext.settings);
    // Our own deadline below: Qt's transfer time-out already runs while a request is queued and
    // restarts with every byte.
    request.setTransferTimeout(0);
    // Every redirect is checked below before Qt follows it with our headers and body.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    for (const auto& h : mHeaders)
        request.setRawHeader(h.first, h.second);
    if (!mContentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, mContentType);

    QNetworkReply* reply = nullptr;
    if (mIsWrite) {
        // Sent straight from a body that cannot be rewound (with its length, Qt does not copy it
        // into a buffer it could send again). Over HTTP/2 Qt would resend without rewinding.
        request.setHeader(QNetworkRequest::ContentLengthHeader, mContent.size());
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        auto* body = new OneShotBody(mContent);
        reply = Network()->sendCustomRequest(request, method, body);
        body->setParent(reply);
    } else {
        reply = Network()->sendCustomRequest(request, method);
    }
    mReply = reply;
    // What Qt holds unread for us is bounded; a subclass may choose another bound.
    reply->setReadBufferSize(1 << 20);
    mDeadline.setInterval(mTimeoutMs);
    mDeadline.stop();

    connect(reply, &QNetworkReply::redirected, this, [this, reply, url](const QUrl& to) {
        const bool allowed = mRedirectRule == RedirectRule::SameOrigin
                                 ? SameOrigin(to, url)
                                 : to.scheme() == QLatin1String("https");
        if (allowed)
            emit reply->redirectAllowed();
        else
            Refuse(reply, RedirectRefused(to));
    });

    // The clock starts at the first sign of the transfer itself; under the silence rule every
    // sign of life starts it again.
    const auto started = [this, reply] {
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
        if (mReply == reply) {
            mReply = nullptr;
            mDeadline.stop();
        }
        reply->deleteLater();
        Finished(reply);
    });
}

void HttpConnection::Refuse(QNetworkReply* reply, const QString& reason) {
    if (reply != mReply)
        return;
    mRefusal = reason;
    reply->abort();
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
    if (!reply->isOpen() || !mRefusal.isEmpty())
        return;
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if ((announced.isValid() && announced.toLongLong() > MaxAnswerBytes) ||
        mBody.size() + reply->bytesAvailable() > MaxAnswerBytes) {
        Refuse(reply, QStringLiteral("The server's answer is larger than %1 MiB; it was not read.")
                          .arg(MaxAnswerBytes >> 20));
        mBody.clear();
        return;
    }
    mBody += reply->readAll();
}

QString HttpConnection::FailureReason(const QNetworkReply* reply) const {
    if (!mRefusal.isEmpty())
        return mRefusal;
    // Our own Abort() disconnects first, so a cancelled reply that reaches us ran out of time;
    // Qt calls that "Operation canceled", which would tell the user nothing.
    if (mTimedOut || reply->error() == QNetworkReply::OperationCanceledError)
        return TimedOutReason();
    // A 307 or 308 that Qt could not follow: the body cannot be sent a second time.
    if (reply->error() == QNetworkReply::ContentReSendError &&
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() / 100 == 3)
        return RedirectRefused(
            reply->url().resolved(reply->header(QNetworkRequest::LocationHeader).toUrl()));
    if (mIsWrite && (reply->error() == QNetworkReply::ContentReSendError ||
                     reply->error() == QNetworkReply::RemoteHostClosedError))
        return QStringLiteral("The connection to the server closed before it answered. The "
                              "request was not sent again; it may or may not have been carried "
                              "out.");
    return reply->errorString();
}

void HttpConnection::Finished(QNetworkReply* reply) {
    DataArrived(reply);
    const QByteArray body = mBody;
    mBody.clear();
    Report(ResultOf(reply, body));
}

bool HttpConnection::EndedWhole(int status, int error) {
    if (error == QNetworkReply::NoError)
        return true;
    // Qt flags a 4xx or 5xx answer with an error of its own once the whole body is in: one of
    // the content, server or "invalid operation" (400) errors. Anything else, and any error on a
    // lower status, means the answer broke off: the connection closed mid-body, the
    // decompression guard stopped it, the chunks did not add up.
    if (status < 400)
        return false;
    return (error >= QNetworkReply::ContentAccessDenied &&
            error <= QNetworkReply::UnknownContentError &&
            error != QNetworkReply::ContentReSendError) ||
           error == QNetworkReply::ProtocolInvalidOperationError ||
           (error >= QNetworkReply::InternalServerError &&
            error <= QNetworkReply::UnknownServerError) ||
           error == QNetworkReply::ProxyAuthenticationRequiredError;
}

RequestResult HttpConnection::ResultOf(QNetworkReply* reply, const QByteArray& body) const {
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int code = int(reply->error());
    // An HTTP answer of any status is content; a request that got no answer, or only part of
    // one, is a failure. A 307 or 308 that a write could not follow is no answer: its body
    // never went on.
    if (status.isValid() && !mTimedOut && EndedWhole(status.toInt(), code))
        return RequestResult::Answer(reply->url(), status.toInt(), body, code);
    return RequestResult::Failure(FailureReason(reply), code, reply->url());
}

void HttpConnection::Report(const RequestResult& result) {
    // The service answered: whoever waits for it to come back (the sign-in check) hears it
    // before this request's own handler runs, so the check never takes its own answer for news.
    if (result.answered && mContext.answers &&
        SameOrigin(result.url, ServiceRequest::Address(mContext, QStringLiteral("/"))) &&
        ServiceRequest::IsServiceAnswer(result.status, result.body))
        mContext.answers->Report();
    emit Completed(result);
}
