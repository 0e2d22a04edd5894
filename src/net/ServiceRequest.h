#pragma once

#include "base/Outcome.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

class HttpConnection;
class Prefs;
struct ServiceContext;

// What every request to the Brenlow service has in common.
namespace ServiceRequest {
// "https://" + the context's service host + path; identifiers appended to the path are used as
// they are.
QUrl Address(const ServiceContext& context, const QString& path);
QUrl AddressOn(const QString& host, const QString& path);
// An identifier the service sent, as one segment of a path: percent-encoded, so "/", "?" and "#"
// cannot reach another path or the query (digits are unchanged).
QString PathSegment(const QString& id);
// "." and "..": as a path segment they would climb to another path, so no answer may use them as
// an identifier.
bool IsDotSegment(const QString& id);
// "Accept: application/json" and the bearer token of the preference "access_token" as `prefs`
// holds it now.
void AddApiHeaders(HttpConnection& connection, const Prefs& prefs);
// An application/x-www-form-urlencoded body: the fields in the given order, joined by "&", every
// name and value percent-encoded (so "&", "+", "=" and "%" in a value arrive unchanged).
QByteArray FormBody(const QList<QPair<QString, QString>>& fields);
// Sets `fields` as the connection's form body with its content type.
void SetFormContent(HttpConnection& connection, const QList<QPair<QString, QString>>& fields);
// A body parsed as JSON; a failure when it is not valid JSON.
Outcome<QJsonDocument> ParseJson(const QByteArray& body);
// Whether an answer is the service's own: a status below 500 with a JSON object or array (the
// shapes of all its answers). An error page of the service or of a proxy between says nothing
// of whether the service is up, as in the sign-in check.
bool IsServiceAnswer(int status, const QByteArray& body);
// Display names may carry "&amp;": the first "amp;" (any case) becomes "&".
QString FixName(const QString& name);
} // namespace ServiceRequest
