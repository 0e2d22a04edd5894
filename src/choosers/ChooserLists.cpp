#include "choosers/ChooserLists.h"

#include "net/ServiceRequest.h"
#include "playlist/PlaylistFiles.h"
#include "playlist/PlaylistModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <cmath>

namespace ChooserLists {

namespace {

// The body as a JSON array of objects; `ok` tells invalid JSON from the wrong shape.
Parse Objects(const QByteArray& body, QList<QJsonObject>* objects) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return Parse::InvalidJson;
    if (!doc.isArray())
        return Parse::Malformed;
    const QJsonArray array = doc.array();
    for (const QJsonValue& value : array) {
        if (!value.isObject())
            return Parse::Malformed;
        objects->append(value.toObject());
    }
    return Parse::Ok;
}

bool Text(const QJsonObject& object, const char* key, QString* out) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return false;
    *out = value.toString();
    return true;
}

// A whole number (JSON numbers are doubles) written as decimal digits.
bool WholeNumber(const QJsonValue& value, QString* out) {
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 9.0e15)
        return false;
    *out = QString::number(static_cast<qint64>(number));
    return true;
}

} // namespace

QString FixedName(const QString& name) {
    return ServiceRequest::FixName(name);
}

QString ShownText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        out.append(text.at(i));
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size() &&
            text.at(i + 1) == QLatin1Char('&'))
            ++i;
    }
    return out;
}

Parse NamesAndSlugs(const QByteArray& body, QList<Entry>* entries) {
    QList<QJsonObject> objects;
    const Parse parse = Objects(body, &objects);
    if (parse != Parse::Ok)
        return parse;
    QList<Entry> out;
    for (const QJsonObject& object : objects) {
        Entry entry;
        if (!Text(object, "name", &entry.name) || !Text(object, "slug", &entry.tag))
            return Parse::Malformed;
        entry.name = FixedName(entry.name);
        out.append(entry);
    }
    *entries = out;
    return Parse::Ok;
}

Parse NamesAndIds(const QByteArray& body, QList<Entry>* entries) {
    QList<QJsonObject> objects;
    const Parse parse = Objects(body, &objects);
    if (parse != Parse::Ok)
        return parse;
    QList<Entry> out;
    for (const QJsonObject& object : objects) {
        Entry entry;
        if (!Text(object, "name", &entry.name))
            return Parse::Malformed;
        const QJsonValue id = object.value(QLatin1String("id"));
        if (id.isString() && !ServiceRequest::IsDotSegment(id.toString()))
            entry.tag = id.toString();
        else if (!WholeNumber(id, &entry.tag))
            return Parse::Malformed;
        entry.name = FixedName(entry.name);
        out.append(entry);
    }
    *entries = out;
    return Parse::Ok;
}

Parse Videos(const QByteArray& body, QList<QStringList>* rows) {
    QList<QJsonObject> objects;
    const Parse parse = Objects(body, &objects);
    if (parse != Parse::Ok)
        return parse;
    QList<QStringList> out;
    for (const QJsonObject& object : objects) {
        QStringList row(VideoColumnCount);
        if (!Text(object, "slug", &row[Slug]) || !Text(object, "name", &row[Name]) ||
            !WholeNumber(object.value(QLatin1String("qr_type")), &row[QRType]) ||
            !Text(object, "qr_left", &row[QRLeft]) || !Text(object, "qr_top", &row[QRTop]) ||
            !Text(object, "qr_width", &row[QRWidth]) ||
            !Text(object, "qr_forecolor", &row[QRForeColor]) ||
            !Text(object, "qr_backcolor", &row[QRBackColor]))
            return Parse::Malformed;
        row[Name] = FixedName(row[Name]);
        out.append(row);
    }
    *rows = out;
    return Parse::Ok;
}

Parse PlaylistContent(const QByteArray& body, QString* content) {
    QList<QJsonObject> objects;
    const Parse parse = Objects(body, &objects);
    if (parse != Parse::Ok)
        return parse;
    QString text;
    for (const QJsonObject& object : objects) {
        if (!Text(object, "content", &text))
            return Parse::Malformed;
    }
    // Bounded like a playlist file: each line becomes a row of the list.
    if (!PlaylistFiles::WithinLimits(text.toUtf8()))
        return Parse::Malformed;
    *content = Segment::NormalizeLineEnds(text);
    return Parse::Ok;
}

QString VideoListPath(const QString& tag) {
    const double value = Segment::Number(tag);
    if (value > 0)
        return QStringLiteral("/api/list-marketing/") + ServiceRequest::PathSegment(tag);
    if (value == 0)
        return QStringLiteral("/api/list-marketing/latest");
    return QString();
}

QString PlaylistPath(const QString& tag) {
    return QStringLiteral("/api/list-playlist/") + ServiceRequest::PathSegment(tag);
}

int QRTypeOf(const QStringList& video) {
    const double value = Segment::Number(video.value(QRType));
    return value > 0 ? Segment::Integer(video.value(QRType)) : 0;
}

QStringList MarketingSegment(const QStringList& video) {
    return {QLatin1String(Segment::KindText::Marketing),
            video.value(Slug),
            QString(),
            video.value(Name),
            QStringLiteral("100"),
            video.value(QRType),
            video.value(QRLeft),
            video.value(QRTop),
            video.value(QRWidth),
            video.value(QRForeColor),
            video.value(QRBackColor)};
}

} // namespace ChooserLists
