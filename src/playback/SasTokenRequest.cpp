#include "playback/SasTokenRequest.h"

#include "account/ServiceRequest.h"

#include <QNetworkReply>

SasTokenRequest::SasTokenRequest(QObject* parent) : HttpConnection(parent) {
    // The limit below governs; a coarse transfer timer could end the request early.
    setTimeout(TimeLimitMs + 1000);
    mLimit.setTimerType(Qt::PreciseTimer);
    mLimit.setSingleShot(true);
    mLimit.setInterval(TimeLimitMs);
    // The transfer time-out only counts silence; this bounds the whole request.
    connect(&mLimit, &QTimer::timeout, this, [this] {
        Abort();
        answer(false, {}, 0, QStringLiteral("The shared-access token request timed out"),
               QNetworkReply::TimeoutError);
    });
    connect(this, &HttpConnection::ContentReceived, this,
            [this](const QUrl&, int status, const QByteArray& body) {
                // A 200 whose body broke off is no token.
                const bool ok = status == 200 && mLastErrorCode == QNetworkReply::NoError;
                answer(ok, ok ? body : QByteArray(), status, {}, 0);
            });
    connect(this, &HttpConnection::Error, this,
            [this](const QString& reason) { answer(false, {}, 0, reason, mLastErrorCode); });
}

void SasTokenRequest::Request() {
    mWaiting = true;
    mLastErrorCode = 0;
    ServiceRequest::AddApiHeaders(*this);
    Send("GET", ServiceRequest::Address(QStringLiteral("/api/sas-token")));
    mLimit.start();
}

void SasTokenRequest::Finished(QNetworkReply* reply) {
    mLastErrorCode = int(reply->error());
    HttpConnection::Finished(reply);
}

void SasTokenRequest::answer(bool ok, const QByteArray& token, int status, const QString& reason,
                             int code) {
    if (!mWaiting)
        return;
    mWaiting = false;
    mLimit.stop();
    emit Answered(ok, token, status, reason, code);
}
