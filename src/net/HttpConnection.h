#pragma once

#include "base/ServiceContext.h"
#include "net/RequestResult.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// An asynchronous HTTPS request, owned by the window or module that needs it. It reports once, with
// Completed(RequestResult): the server's whole answer (whatever the status) or why none came (no
// network, time-out, TLS failure, an answer that broke off). OnResult hands the two cases to two
// handlers. Certificates are always verified against the system's root certificates and, when the
// settings file names one, its extra CA file as well.
//
// A request and its headers (the bearer token) and body (the sign-in form) go to the origin it
// was sent to and nowhere else: a redirect to another scheme, host or port fails the request.
// A download, which carries no secret, may follow redirects to any https address. A write
// (anything but GET and HEAD) is sent at most once: Qt would send it again on a fresh connection
// when the first one closes before the answer. An answer larger than MaxAnswerBytes fails the
// request as soon as that many bytes have come.
//
// The time-out counts from when the transfer really starts (the connection attempt or the
// request going out), never while the request waits in the network manager's queue for a free
// connection to its host. By default it bounds the whole request; a download that may take
// minutes bounds silence instead (no byte for that long).
class HttpConnection : public QObject {
    Q_OBJECT
public:
    // `context` names the service and the trust; its maker keeps it for the connection's life.
    explicit HttpConnection(const ServiceContext& context, QObject* parent = nullptr);
    ~HttpConnection() override;

    static constexpr int DefaultTimeoutMs = 60000;
    // The largest answer read into memory. The service's largest real answers (a practice's
    // cloud playlists, a premade playlist) are tens of kilobytes; videos go to disk instead.
    static constexpr qint64 MaxAnswerBytes = 4 * 1024 * 1024;
    enum class TimeoutRule { WholeRequest, Silence };
    enum class RedirectRule { SameOrigin, AnyHttps };

    void SetRequestHeader(const QByteArray& name, const QByteArray& value);
    void ClearRequestHeaders() { mHeaders.clear(); }
    void SetRequestContent(const QByteArray& body, const QByteArray& contentType);
    void SetTimeout(int ms) { mTimeoutMs = ms; }
    int Timeout() const { return mTimeoutMs; }
    void SetTimeoutRule(TimeoutRule rule) { mTimeoutRule = rule; }
    void SetRedirectRule(RedirectRule rule) { mRedirectRule = rule; }
    // The reason shown for a time-out.
    static QString TimedOutReason();

    // Sends the request; a request still running is dropped first.
    void Send(const QByteArray& method, const QUrl& url);
    void Abort();
    bool IsBusy() const { return !mReply.isNull(); }

    // The one network access manager of the program, on the user-interface thread.
    static QNetworkAccessManager* Network();
    // Applies the program's TLS trust (the system's roots and the settings' extra CA).
    static void PrepareRequest(QNetworkRequest& request, const ServiceSettings& settings);
    const ServiceContext& Context() const { return mContext; }

    // Connects the one result to `receiver`'s handler of an answer (any status) and its
    // handler of no answer, called only while `receiver` lives.
    template <typename Receiver>
    void OnResult(Receiver* receiver,
                  void (Receiver::*onAnswer)(const QUrl& url, int status, const QByteArray& body),
                  void (Receiver::*onFailure)(const QString& reason)) {
        connect(this, &HttpConnection::Completed, receiver,
                [receiver, onAnswer, onFailure](const RequestResult& result) {
                    if (result.answered)
                        (receiver->*onAnswer)(result.url, result.status, result.body);
                    else
                        (receiver->*onFailure)(result.reason);
                });
    }

signals:
    void Completed(const RequestResult& result);

protected:
    // Called as data arrives; the default keeps it for the answer. Subclasses that write to
    // disk take it here instead.
    virtual void DataArrived(QNetworkReply* reply);
    virtual void Finished(QNetworkReply* reply);
    // Ends `reply` as a failure with `reason` (reported through finished, like a time-out).
    void Refuse(QNetworkReply* reply, const QString& reason);
    // Why `reply` got no (whole) answer, in words a person understands.
    QString FailureReason(const QNetworkReply* reply) const;
    // How `reply` ended, with the body gathered so far: an answer only when it came whole.
    RequestResult ResultOf(QNetworkReply* reply, const QByteArray& body) const;
    // Whether an answer with HTTP `status` that ended with Qt's `error` came whole.
    static bool EndedWhole(int status, int error);
    // Emits Completed.
    void Report(const RequestResult& result);

    QByteArray mBody;

private:
    const ServiceContext& mContext;
    QList<QPair<QByteArray, QByteArray>> mHeaders;
    QByteArray mContent;
    QByteArray mContentType;
    int mTimeoutMs = DefaultTimeoutMs;
    TimeoutRule mTimeoutRule = TimeoutRule::WholeRequest;
    RedirectRule mRedirectRule = RedirectRule::SameOrigin;
    QPointer<QNetworkReply> mReply;
    QTimer mDeadline;
    bool mTimedOut = false;
    bool mIsWrite = false;
    QString mRefusal;
};
