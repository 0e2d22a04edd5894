#pragma once

#include "account/RequestResult.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// An asynchronous HTTPS request, owned by the window or module that needs it. It reports once, with
// Completed(RequestResult); ContentReceived when the server answered (whatever the status) or
// Error when no answer came (no network, time-out, TLS failure) follow it with the same facts.
// Certificates are always verified; the settings file's extra CA is the only other certificate
// trusted.
class HttpConnection : public QObject {
    Q_OBJECT
public:
    explicit HttpConnection(QObject* parent = nullptr);
    ~HttpConnection() override;

    static constexpr int DefaultTimeoutMs = 60000;

    void SetRequestHeader(const QByteArray& name, const QByteArray& value);
    void ClearRequestHeaders() { mHeaders.clear(); }
    void SetRequestContent(const QByteArray& body, const QByteArray& contentType);
    void SetTimeout(int ms) { mTimeoutMs = ms; }
    int Timeout() const { return mTimeoutMs; }

    // Sends the request; a request still running is dropped first.
    void Send(const QByteArray& method, const QUrl& url);
    void Abort();
    bool IsBusy() const { return !mReply.isNull(); }

    // The one network access manager of the program, on the user-interface thread.
    static QNetworkAccessManager* Network();
    // Applies the program's TLS trust to a request.
    static void PrepareRequest(QNetworkRequest& request);

signals:
    void Completed(const RequestResult& result);
    void ContentReceived(const QUrl& url, int status, const QByteArray& body);
    void Error(const QString& reason);

protected:
    // Called as data arrives; the default keeps it for ContentReceived. Subclasses that write to
    // disk take it here instead.
    virtual void DataArrived(QNetworkReply* reply);
    virtual void Finished(QNetworkReply* reply);
    // How `reply` ended, with the body gathered so far.
    static RequestResult ResultOf(QNetworkReply* reply, const QByteArray& body);
    // Emits Completed, then ContentReceived or Error.
    void Report(const RequestResult& result);

    QByteArray mBody;

private:
    QList<QPair<QByteArray, QByteArray>> mHeaders;
    QByteArray mContent;
    QByteArray mContentType;
    int mTimeoutMs = DefaultTimeoutMs;
    QPointer<QNetworkReply> mReply;
};
