#pragma once

#include "base/Outcome.h"
#include "net/HttpConnection.h"

#include <QString>

// One update check: asks the service for its latest build and reports when it is newer than
// ours. Each check is a new connection that deletes itself once answered or failed; nothing
// keeps it after sending. Every failure is silent.
class CheckForUpdates : public HttpConnection {
    Q_OBJECT
public:
    explicit CheckForUpdates(const ServiceContext& context, QObject* parent = nullptr);

    // Sends "GET /api/ztvversion" with no headers and no token.
    void Start();

    // The download page of an answer that reports a build above `ownBuild`; Missing for an
    // answer that reports none above it; a failure for any other answer (a status other than
    // 200, not a JSON object, "build" not an integer or "url" not a web address).
    static Outcome<QString> NewerBuildUrl(int status, const QByteArray& body, int ownBuild);

signals:
    void UpdateAvailable(const QString& url);

private:
    void OnCompleted(const RequestResult& result);
};
