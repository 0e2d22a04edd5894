#include "playback/SasTokenRequest.h"

#include "base/ServiceContext.h"
#include "net/ServiceRequest.h"

#include <QNetworkReply>

SasTokenRequest::SasTokenRequest(const ServiceContext& context, QObject* parent)
    : HttpConnection(context, parent) {
    // The limit below governs; a coarse transfer timer could end the request early.
    SetTimeout(TimeLimitMs + 1000);
    mLimit.setTimerType(Qt::PreciseTimer);
    mLimit.setSingleShot(true);
    mLimit.setInterval(TimeLimitMs);
    // The transfer time-out only counts silence; this bounds the whole request.
    connect(&mLimit, &QTimer::timeout, this, [this] {
        Abort();
        Answer(RequestResult::Failure(QStringLiteral("The shared-access token request timed out"),
                                      QNetworkReply::TimeoutError));
    });
    // A 200 whose body broke off carries the break's code, so it is no token (IsOK is false).
    connect(this, &HttpConnection::Completed, this, &SasTokenRequest::Answer);
}

void SasTokenRequest::Request() {
    mWaiting = true;
    ServiceRequest::AddApiHeaders(*this, Context().prefs);
    Send("GET", ServiceRequest::Address(Context(), QStringLiteral("/api/sas-token")));
    mLimit.start();
}

void SasTokenRequest::Answer(const RequestResult& result) {
    if (!mWaiting)
        return;
    mWaiting = false;
    mLimit.stop();
    emit Answered(result);
}
