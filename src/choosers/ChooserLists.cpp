/*
 * Turns the service's JSON list answers into plain values for the content choosers and builds the
 * request paths those lists come from. Each reader first passes the body through Objects, which
 * requires an array of objects. It then checks every element for the members it reads and fails
 * the whole list on the first element that lacks one, so a chooser never gets a partial list.
 * Names are stored through FixedName and shown through ShownText, and video rows keep their QR
 * members as text for MarketingSegment and QRTypeOf.
 */
#include "choosers/ChooserLists.h"

#include "base/OutsideText.h"
#include "net/ServiceRequest.h"
#include "playlist/PlaylistFiles.h"
#include "playlist/PlaylistModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cmath>

namespace ChooserLists {

namespace {

// The body as a JSON array of objects.
Outcome<QList<QJsonObject>> Objects(const QByteArray& body) {
    const Outcome<QJsonDocument> doc = ServiceRequest::ParseJson(body);
    if (!doc)
        return Outcome<QList<QJsonObject>>::Failed(doc.Error());
    if (!doc.Value().isArray())
        return Outcome<QList<QJsonObject>>::Failed(QStringLiteral("not a JSON array"));
    QList<QJsonObject> objects;
    const QJsonArray array = doc.Value().array();
    // A single non-object element fails the whole body; an empty array gives an empty list.
    for (const QJsonValue& value : array) {
        if (!value.isObject())
            return Outcome<QList<QJsonObject>>::Failed(QStringLiteral("not a list of objects"));
        objects.append(value.toObject());
    }
    return objects;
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
    // Below 9.0e15 every whole double converts to qint64 exactly, so the digits match the JSON
    // number: 42.0 gives "42", while 3.5, infinity or 1e16 fail.
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 9.0e15)
        return false;
    *out = QString::number(static_cast<qint64>(number));
    return true;
}

} // namespace

QString FixedName(const QString& name) {
    return ServiceRequest::FixName(name);
}

QString ShownText(const QString& fullText) {
    // Also called at every paint of a list: cut, but not logged each time.
    const QString text = OutsideText::Cut(fullText, OutsideText::ShownLength);
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        out.append(text.at(i));
        // Only the second of a pair is skipped, so "A&&&B" gives "A&&B": the first two collapse to
        // one, and the third, followed by "B", stays.
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size() &&
            text.at(i + 1) == QLatin1Char('&'))
            ++i;
    }
    return out;
}

Outcome<QList<Entry>> NamesAndSlugs(const QByteArray& body) {
    using Result = Outcome<QList<Entry>>;
    const Outcome<QList<QJsonObject>> read = Objects(body);
    if (!read)
        return Result::Failed(read.Error());
    const QList<QJsonObject>& objects = read.Value();
    QList<Entry> out;
    for (const QJsonObject& object : objects) {
        Entry entry;
        // Both members must be strings; a missing member or a number fails the list.
        if (!Text(object, "name", &entry.name) || !Text(object, "slug", &entry.tag))
            return Result::Failed(QStringLiteral("an element without a \"name\" or \"slug\" text"));
        entry.name = FixedName(entry.name);
        out.append(entry);
    }
    return out;
}

Outcome<QList<Entry>> NamesAndIds(const QByteArray& body) {
    using Result = Outcome<QList<Entry>>;
    const Outcome<QList<QJsonObject>> read = Objects(body);
    if (!read)
        return Result::Failed(read.Error());
    const QList<QJsonObject>& objects = read.Value();
    QList<Entry> out;
    for (const QJsonObject& object : objects) {
        Entry entry;
        if (!Text(object, "name", &entry.name))
            return Result::Failed(
                QStringLiteral("an element without a \"name\" text or a usable \"id\""));
        const QJsonValue id = object.value(QLatin1String("id"));
        // A text id is kept as it is unless it is a dot segment. A numeric id must be whole, so 12
        // gives "12" and 12.5 fails the list.
        if (id.isString() && !ServiceRequest::IsDotSegment(id.toString()))
            entry.tag = id.toString();
        else if (!WholeNumber(id, &entry.tag))
            return Result::Failed(
                QStringLiteral("an element without a \"name\" text or a usable \"id\""));
        entry.name = FixedName(entry.name);
        out.append(entry);
    }
    return out;
}

Outcome<QList<QStringList>> Videos(const QByteArray& body) {
    using Result = Outcome<QList<QStringList>>;
    const Outcome<QList<QJsonObject>> read = Objects(body);
    if (!read)
        return Result::Failed(read.Error());
    const QList<QJsonObject>& objects = read.Value();
    QList<QStringList> out;
    for (const QJsonObject& object : objects) {
        // The row is sized to all eight columns before filling, so each Text call writes into its
        // own column.
        QStringList row(VideoColumnCount);
        if (!Text(object, "slug", &row[Slug]) || !Text(object, "name", &row[Name]) ||
            !WholeNumber(object.value(QLatin1String("qr_type")), &row[QRType]) ||
            !Text(object, "qr_left", &row[QRLeft]) || !Text(object, "qr_top", &row[QRTop]) ||
            !Text(object, "qr_width", &row[QRWidth]) ||
            !Text(object, "qr_forecolor", &row[QRForeColor]) ||
            !Text(object, "qr_backcolor", &row[QRBackColor]))
            return Result::Failed(QStringLiteral("a video without the members we read"));
        row[Name] = FixedName(row[Name]);
        out.append(row);
    }
    return out;
}

Outcome<QString> PlaylistContent(const QByteArray& body) {
    using Result = Outcome<QString>;
    const Outcome<QList<QJsonObject>> read = Objects(body);
    if (!read)
        return Result::Failed(read.Error());
    const QList<QJsonObject>& objects = read.Value();
    QString text;
    for (const QJsonObject& object : objects) {
        // Every element must carry a content text, but each one overwrites the one before, so only
        // the final element's content is returned.
        if (!Text(object, "content", &text))
            return Result::Failed(QStringLiteral("no \"content\" text"));
    }
    // Bounded like a playlist file: each line becomes a row of the list.
    if (!PlaylistFiles::WithinLimits(text.toUtf8()))
        return Result::Failed(QStringLiteral("larger than a playlist may be"));
    return Segment::NormalizeLineEnds(text);
}

QString VideoListPath(const QString& tag) {
    const double value = Segment::Number(tag);
    // The tag's value only picks the branch; the tag itself, not its value, is appended, so a tag
    // of "7" gives "/api/list-marketing/7".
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
    // Integer is consulted only for a positive value, so a zero or negative QR type gives 0.
    return value > 0 ? Segment::Integer(video.value(QRType)) : 0;
}

Segment MarketingSegment(const QStringList& video) {
    // Columns are read with value(), so a short row yields default-constructed strings for its
    // missing columns rather than failing.
    return Segment::Marketing(video.value(Slug), video.value(Name),
                              {video.value(QRType), video.value(QRLeft), video.value(QRTop),
                               video.value(QRWidth), video.value(QRForeColor),
                               video.value(QRBackColor)});
}

} // namespace ChooserLists
