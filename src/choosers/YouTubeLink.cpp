/*
 * Helpers for a pasted YouTube link: Extract takes the ID from capture group 7 of a fixed pattern,
 * OEmbedAddress builds the oEmbed URL for that ID, and TitleOf reads the title out of the JSON
 * answer.
 */
#include "choosers/YouTubeLink.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace YouTubeLink {

const QRegularExpression& Pattern() {
    // Compiled once, on first use, and reused by every call.
    static const QRegularExpression pattern(
        QStringLiteral(
            R"(^.*((youtu.be\/)|(v\/)|(\/u\/\w\/)|(embed\/)|(watch\?))\??v?=?([^#\&\?]*).*)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

Extraction Extract(const QString& text) {
    Extraction result;
    const QRegularExpression& pattern = Pattern();
    // A pattern that fails to compile returns its error with matched false and no ID.
    if (!pattern.isValid()) {
        result.error = pattern.errorString();
        return result;
    }
    const QRegularExpressionMatch match = pattern.match(text);
    if (match.hasMatch()) {
        result.matched = true;
        result.id = match.captured(7);
    }
    return result;
}

QUrl OEmbedAddress(const QString& host, const QString& id) {
    // "%3Fv%3D" is "?v=" percent-encoded, so the watch page's query stays inside the url parameter
    // instead of becoming part of the outer query.
    return QUrl(QStringLiteral("https://") + host + QStringLiteral("/oembed?url=") +
                    QLatin1String(WatchPage) + QStringLiteral("%3Fv%3D") + id +
                    QStringLiteral("&format=json"),
                QUrl::StrictMode);
}

Outcome<QString> TitleOf(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // Malformed JSON and JSON that is valid but not an object both fail in the same way.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return Outcome<QString>::Failed(QStringLiteral("not a JSON object"));
    const QJsonValue title = document.object().value(QLatin1String("title"));
    if (!title.isString())
        return Outcome<QString>::Failed(QStringLiteral("no \"title\" text"));
    return title.toString();
}

} // namespace YouTubeLink
