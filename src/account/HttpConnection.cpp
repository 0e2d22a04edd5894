#include "account/HttpConnection.h"

#include "app/ServiceSettings.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

HttpConnection::HttpConnection(QObject* parent) : QObject(parent) {}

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

void HttpConnection::PrepareRequest(QNetworkRequest& request) {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    const ServiceSettings& settings = ServiceSettings::current();
    if (!settings.extraCertificates.isEmpty())
        ssl.addCaCertificates(settings.extraCertificates);
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(ssl);
}

void HttpConnection::Send(const QByteArray& method, const QUrl& url) {
    Abort();
    mBody.clear();
    QNetworkRequest request(url);
    PrepareRequest(request);
    request.setTransferTimeout(mTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    for (const auto& h : mHeaders)
        request.setRawHeader(h.first, h.second);
    if (!mContentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, mContentType);

    QNetworkReply* reply = nullptr;
    if (mContent.isEmpty() && method != "POST" && method != "PUT")
        reply = Network()->sendCustomRequest(request, method);
    else
        reply = Network()->sendCustomRequest(request, method, mContent);
    mReply = reply;
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { DataArrived(reply); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (mReply == reply)
            mReply = nullptr;
        reply->deleteLater();
        Finished(reply);
    });
}

void HttpConnection::Abort() {
    if (QNetworkReply* reply = mReply.data()) {
        mReply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void HttpConnection::DataArrived(QNetworkReply* reply) {
    if (reply->isOpen())
        mBody += reply->readAll();
}

void HttpConnection::Finished(QNetworkReply* reply) {
    DataArrived(reply);
    const QByteArray body = mBody;
    mBody.clear();
    Report(ResultOf(reply, body));
}

RequestResult HttpConnection::ResultOf(QNetworkReply* reply, const QByteArray& body) {
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int code = int(reply->error());
    // An HTTP answer of any status is content; only a request that got no answer is an error.
    if (status.isValid() && reply->error() != QNetworkReply::OperationCanceledError)
        return RequestResult::Answer(reply->url(), status.toInt(), body, code);
    // Our own Abort() disconnects first, so a cancelled reply here ran out of time; Qt calls that
    // "Operation canceled", which would tell the user nothing.
    if (reply->error() == QNetworkReply::OperationCanceledError)
        return RequestResult::Failure(QStringLiteral("Connection timed out"), code, reply->url());
    return RequestResult::Failure(reply->errorString(), code, reply->url());
}

void HttpConnection::Report(const RequestResult& result) {
    emit Completed(result);
    if (result.answered)
        emit ContentReceived(result.url, result.status, result.body);
    else
        emit Error(result.reason);
}
