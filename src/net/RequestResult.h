#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QUrl>

// How one request ended, the one value every request reports with. `answered` is whether the
// server answered at all: then `status` is its HTTP status (any status) and `body` what it sent;
// otherwise `status` is 0 and `reason` says why nothing came (readable, shown to the user).
// `errorCode` is Qt's QNetworkReply::NetworkError, kept for the players' log lines: an answer
// carries the code Qt gives its status (4xx, 5xx); an answer whose body broke off is a failure.
struct RequestResult {
    QUrl url;
    bool answered = false;
    int status = 0;
    QByteArray body;
    QString reason;
    int errorCode = 0;

    // A whole 200 answer.
    bool IsOK() const { return answered && status == 200 && errorCode == 0; }

    static RequestResult Answer(const QUrl& url, int status, const QByteArray& body,
                                int errorCode = 0) {
        RequestResult r;
        r.url = url;
        r.answered = true;
        r.status = status;
        r.body = body;
        r.errorCode = errorCode;
        return r;
    }
    static RequestResult Failure(const QString& reason, int errorCode, const QUrl& url = {}) {
        RequestResult r;
        r.url = url;
        r.reason = reason;
        r.errorCode = errorCode;
        return r;
    }
};

Q_DECLARE_METATYPE(RequestResult)
