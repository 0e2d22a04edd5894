#pragma once

#include "net/HttpConnection.h"

#include <QTimer>

// The shared-access token for the asset host: GET /api/sas-token with the bearer headers. It
// runs asynchronously; the caller goes on when Answered arrives, at most TimeLimitMs after
// Request. The token is the whole body of a 200 answer, used unchanged (it is the query of the
// asset address with its own "?").
class SasTokenRequest : public HttpConnection {
    Q_OBJECT
public:
    static constexpr int TimeLimitMs = 10000;

    explicit SasTokenRequest(const ServiceContext& context, QObject* parent = nullptr);

    // Sends the request; one running is dropped first.
    void Request();
    bool IsWaiting() const { return mWaiting; }

signals:
    // Exactly once per Request. With result.IsOK() the token is result.body; a request that ran
    // past the limit is a failure (no answer) with QNetworkReply::TimeoutError.
    void Answered(const RequestResult& result);

private:
    void Answer(const RequestResult& result);

    QTimer mLimit;
    bool mWaiting = false;
};
