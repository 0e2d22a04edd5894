#include "net/CheckForUpdates.h"

#include "base/Version.h"
#include "net/ServiceRequest.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>
#include <cmath>

CheckForUpdates::CheckForUpdates(const ServiceContext& context, QObject* parent)
    : HttpConnection(context, parent) {
    setObjectName(QStringLiteral("CheckForUpdates"));
    connect(this, &HttpConnection::Completed, this, &CheckForUpdates::Event_Completed);
}

void CheckForUpdates::Start() {
    SetTimeout(60000);
    Send("GET", ServiceRequest::Address(Context(), QStringLiteral("/api/ztvversion")));
}

std::optional<QString> CheckForUpdates::NewerBuildUrl(int status, const QByteArray& body,
                                                      int ownBuild) {
    if (status != 200)
        return std::nullopt;
    bool ok = false;
    const QJsonDocument doc = ServiceRequest::ParseJson(body, &ok);
    if (!ok || !doc.isObject())
        return std::nullopt;
    const QJsonObject answer = doc.object();
    const QJsonValue build = answer.value(QStringLiteral("build"));
    const QJsonValue url = answer.value(QStringLiteral("url"));
    // JSON numbers are doubles: only a whole number counts as a build.
    if (!build.isDouble() || !url.isString())
        return std::nullopt;
    const double number = build.toDouble();
    if (!std::isfinite(number) || number != std::floor(number))
        return std::nullopt;
    if (number <= static_cast<double>(ownBuild))
        return std::nullopt;
    // The button opens this in the browser: a web page and nothing else.
    const QUrl page(url.toString(), QUrl::StrictMode);
    if (!page.isValid() || page.host().isEmpty() ||
        (page.scheme() != QLatin1String("https") && page.scheme() != QLatin1String("http")))
        return std::nullopt;
    return url.toString();
}

void CheckForUpdates::Event_Completed(const RequestResult& result) {
    deleteLater();
    if (!result.answered)
        return;
    if (const std::optional<QString> url =
            NewerBuildUrl(result.status, result.body, Version::Build))
        emit UpdateAvailable(*url);
}
