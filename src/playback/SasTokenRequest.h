#pragma once

#include "account/HttpConnection.h"

#include <QTimer>

// The shared-access token for the asset host: GET /api/sas-token with the bearer headers. It
// runs asynchronously; the caller goes on when Answered arrives, at most TimeLimitMs after
// Request. The token is the whole body of a 200 answer, used unchanged (it is the query of the
// asset address with its own "?").
class SasTokenRequest : public HttpConnection {
    Q_OBJECT
public:
    static constexpr int TimeLimitMs = 10000;

    explicit SasTokenRequest(QObject* parent = nullptr);

    // Sends the request; one running is dropped first.
    void Request();
    bool isWaiting() const { return mWaiting; }

signals:
    // Exactly once per Request. `ok`: status 200 and `token` holds the body. Otherwise `status`
    // is the HTTP status, or 0 when no answer came; then `reason` and `errorCode` (a
    // QNetworkReply::NetworkError) say why.
    void Answered(bool ok, const QByteArray& token, int status, const QString& reason,
                  int errorCode);

protected:
    void Finished(QNetworkReply* reply) override;

private:
    void answer(bool ok, const QByteArray& token, int status, const QString& reason, int code);

    QTimer mLimit;
    bool mWaiting = false;
    int mLastErrorCode = 0;
};
