#include "net/CheckForUpdates.h"

#include "base/SystemLog.h"
#include "base/Version.h"
#include "net/ServiceRequest.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>
#include <cmath>

CheckForUpdates::CheckForUpdates(const ServiceContext& context, QObject* parent)
    : HttpConnection(context, parent) {
    setObjectName(QStringLiteral("CheckForUpdates"));
    connect(this, &HttpConnection::Completed, this, &CheckForUpdates::OnCompleted);
}

void CheckForUpdates::Start() {
    SetTimeout(60000);
    Send("GET", ServiceRequest::Address(Context(), QStringLiteral("/api/ztvversion")));
}

Outcome<QString> CheckForUpdates::NewerBuildUrl(int status, const QByteArray& body, int ownBuild) {
    using Result = Outcome<QString>;
    if (status != 200)
        return Result::Failed(QStringLiteral("status %1").arg(status));
    const Outcome<QJsonDocument> doc = ServiceRequest::ParseJson(body);
    if (!doc)
        return Result::Failed(doc.Error());
    if (!doc.Value().isObject())
        return Result::Failed(QStringLiteral("not a JSON object"));
    const QJsonObject answer = doc.Value().object();
    const QJsonValue build = answer.value(QStringLiteral("build"));
    const QJsonValue url = answer.value(QStringLiteral("url"));
    // JSON numbers are doubles: only a whole number counts as a build.
    if (!build.isDouble() || !url.isString())
        return Result::Failed(QStringLiteral("no \"build\" number or no \"url\" text"));
    const double number = build.toDouble();
    if (!std::isfinite(number) || number != std::floor(number))
        return Result::Failed(QStringLiteral("\"build\" is not a whole number"));
    if (number <= static_cast<double>(ownBuild))
        return Result::Missing(QStringLiteral("no newer build"));
    // The button opens this in the browser: a secure web page and nothing else, so that nobody
    // between the practice and the service can swap the download.
    const QUrl page(url.toString(), QUrl::StrictMode);
    if (!page.isValid() || page.host().isEmpty() || page.scheme() != QLatin1String("https"))
        return Result::Failed(QStringLiteral("\"url\" is not an https page"));
    return url.toString();
}

void CheckForUpdates::OnCompleted(const RequestResult& result) {
    deleteLater();
    if (!result.answered)
        return;
    const Outcome<QString> url = NewerBuildUrl(result.status, result.body, Version::Build);
    if (url)
        emit UpdateAvailable(url.Value());
    else if (!url.IsMissing()) // nobody is told, but the answer was not what we ask for
        SystemLog::error(QStringLiteral("Update check: ") + url.Error());
}
