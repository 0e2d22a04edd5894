/*
 * Helpers that every service request shares: HTTPS addresses on the service host, percent-encoded
 * path segments, the JSON and bearer-token headers, url-encoded form bodies, and JSON parsing,
 * which IsServiceAnswer uses to tell the service's own answers from error pages.
 */
#include "net/ServiceRequest.h"

#include "base/Prefs.h"
#include "base/ServiceContext.h"
#include "net/HttpConnection.h"

namespace ServiceRequest {

QUrl AddressOn(const QString& host, const QString& path) {
    // The path is joined unencoded, so identifiers must pass through PathSegment first.
    return QUrl(QStringLiteral("https://") + host + path, QUrl::TolerantMode);
}

QUrl Address(const ServiceContext& context, const QString& path) {
    return AddressOn(context.settings.serviceHost, path);
}

QString PathSegment(const QString& id) {
    // Reserved characters are encoded too, so "a/b" becomes "a%2Fb" and stays one segment.
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

bool IsDotSegment(const QString& id) {
    return id == QLatin1String(".") || id == QLatin1String("..");
}

void AddApiHeaders(HttpConnection& connection, const Prefs& prefs) {
    const QString token = prefs.Get(PrefKey::AccessToken).toString();
    connection.SetRequestHeader("Accept", "application/json");
    connection.SetRequestHeader("Authorization", "Bearer " + token.toUtf8());
}

bool IsServiceAnswer(int status, const QByteArray& body) {
    // A 5xx counts as not the service's answer, whatever its body holds.
    if (status >= 500)
        return false;
    const Outcome<QJsonDocument> doc = ParseJson(body);
    // Valid JSON that is only a scalar, such as "3", is still rejected.
    return doc && (doc.Value().isObject() || doc.Value().isArray());
}

QByteArray FormBody(const QList<QPair<QString, QString>>& fields) {
    QByteArray body;
    for (const auto& field : fields) {
        // Fields are joined by '&' with none leading, so an empty list gives an empty body.
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(field.first) + '=' + QUrl::toPercentEncoding(field.second);
    }
    return body;
}

void SetFormContent(HttpConnection& connection, const QList<QPair<QString, QString>>& fields) {
    connection.SetRequestContent(FormBody(fields), "application/x-www-form-urlencoded");
}

Outcome<QJsonDocument> ParseJson(const QByteArray& body) {
    QJsonParseError err{};
    QJsonDocument doc = QJsonDocument::fromJson(body, &err);
    if (err.error != QJsonParseError::NoError)
        return Outcome<QJsonDocument>::Failed(QStringLiteral("not JSON: ") + err.errorString());
    return doc;
}

QString FixName(const QString& name) {
    QString out = name;
    // Only the first match is replaced, in any case; any later one stays.
    const qsizetype at = out.indexOf(QStringLiteral("amp;"), 0, Qt::CaseInsensitive);
    if (at >= 0)
        out.replace(at, 4, QStringLiteral("&"));
    return out;
}

} // namespace ServiceRequest
