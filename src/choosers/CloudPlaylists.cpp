/*
 * Reads and writes the service's cloud playlist data without any window. It builds the paths for
 * practices, for a practice's playlists and for one playlist, turns JSON array answers into
 * Practice and Playlist values, and makes compact JSON bodies for creating, renaming and updating.
 * Ids pass through IdText, so whole numbers are written without a fraction, and every path segment
 * goes through PathSegment. Each reader fails the whole answer on the first element that does not
 * match, naming its index.
 */
#include "choosers/CloudPlaylists.h"

#include "base/OutsideText.h"
#include "net/ServiceRequest.h"
#include "playlist/PlaylistFiles.h"
#include "playlist/PlaylistModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace CloudPlaylists {

namespace {
bool IsInteger(const QJsonValue& value) {
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    // The 9.0e15 bound keeps the value in the range where doubles hold every integer exactly, so
    // the qint64 cast in IdText loses nothing.
    return std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15;
}

QByteArray Compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The answer as a JSON array.
Outcome<QJsonArray> ReadArray(const QByteArray& body) {
    const Outcome<QJsonDocument> json = ServiceRequest::ParseJson(body);
    if (!json)
        return Outcome<QJsonArray>::Failed(json.Error());
    if (!json.Value().isArray())
        return Outcome<QJsonArray>::Failed(QStringLiteral("not a JSON array"));
    return json.Value().array();
}
} // namespace

QString IdText(const QJsonValue& id) {
    if (IsInteger(id))
        return QString::number(static_cast<qint64>(id.toDouble()));
    // A fractional number keeps 17 significant digits, enough to give back the same double; 2.5
    // gives "2.5".
    if (id.isDouble())
        return QString::number(id.toDouble(), 'g', 17);
    return id.toString();
}

QString PracticesPath(const QString& userId) {
    return QStringLiteral("/api/user-playlist/practices/") + ServiceRequest::PathSegment(userId);
}

QString PracticePlaylistsPath(const QJsonValue& practiceId) {
    return QStringLiteral("/api/user-playlist/practice/") +
           ServiceRequest::PathSegment(IdText(practiceId));
}

QString PlaylistPath(const QString& playlistId) {
    return QStringLiteral("/api/user-playlist/") + ServiceRequest::PathSegment(playlistId);
}

Outcome<QList<Practice>> ReadPractices(const QByteArray& body) {
    const Outcome<QJsonArray> array = ReadArray(body);
    if (!array)
        return Outcome<QList<Practice>>::Failed(QStringLiteral("Practices: ") + array.Error());
    QList<Practice> read;
    for (const QJsonValue& element : array.Value()) {
        const QJsonObject o = element.toObject();
        const QJsonValue name = o.value(QLatin1String("name"));
        const QJsonValue id = o.value(QLatin1String("practice_id"));
        if (!element.isObject() || !name.isString() || !(id.isDouble() || id.isString()) ||
            ServiceRequest::IsDotSegment(id.toString()))
            return Outcome<QList<Practice>>::Failed(
                QStringLiteral("Practices: element %1 is not a practice").arg(read.size()));
        // The id is kept as the JSON value, number or string, and goes into a path through IdText.
        read.append({ServiceRequest::FixName(name.toString()), id});
    }
    return read;
}

Outcome<QList<Playlist>> ReadPlaylists(const QByteArray& body) {
    const Outcome<QJsonArray> array = ReadArray(body);
    if (!array)
        return Outcome<QList<Playlist>>::Failed(QStringLiteral("Cloud playlists: ") +
                                                array.Error());
    QList<Playlist> read;
    for (const QJsonValue& element : array.Value()) {
        const QJsonObject o = element.toObject();
        const QJsonValue id = o.value(QLatin1String("id"));
        const QJsonValue name = o.value(QLatin1String("name"));
        const QJsonValue content = o.value(QLatin1String("content"));
        const QJsonValue updated = o.value(QLatin1String("updated_at"));
        // The content is bounded like a playlist file: each line becomes a row of the list.
        if (!element.isObject() || !IsInteger(id) || !name.isString() || !content.isString() ||
            !(updated.isString() || updated.isNull() || updated.isUndefined()) ||
            !PlaylistFiles::WithinLimits(content.toString().toUtf8()))
            return Outcome<QList<Playlist>>::Failed(
                QStringLiteral("Cloud playlists: element %1 is not a playlist").arg(read.size()));
        // Playlist ids must be whole numbers and become digits. A missing or null updated_at is
        // allowed, and the stored date is updated_at cut to at most ten characters.
        read.append({IdText(id), name.toString(), Segment::NormalizeLineEnds(content.toString()),
                     updated.toString().left(10)});
    }
    return read;
}

bool HoldsLocalFiles(const QString& content) {
    const QLatin1String movieFile(Segment::KindText::MovieFile);
    for (QStringView line : QStringView(content).split(QLatin1Char('\n')))
        if (line.left(line.indexOf(QLatin1Char('\t'))) == movieFile)
            return true;
    return false;
}

QByteArray UpdateBody(const QString& content) {
    return Compact({{QStringLiteral("content"), content}});
}

QByteArray NewPlaylistBody(const QString& name, const QString& content, const QJsonValue& practice,
                           qint64 createdBy) {
    // created_by goes in as a JSON number and practice as received, so a string practice id stays
    // a string.
    return Compact({{QStringLiteral("name"), name},
                    {QStringLiteral("content"), content},
                    {QStringLiteral("practice"), practice},
                    {QStringLiteral("created_by"), createdBy}});
}

QByteArray RenameBody(const QString& name, const QString& playlistId) {
    return Compact({{QStringLiteral("name"), name}, {QStringLiteral("id"), playlistId}});
}

qint64 WholeNumber(const QString& text) {
    const double n = Segment::Number(text);
    // A magnitude of 9.0e15 or more gives 0 instead of an inexact cast.
    return std::fabs(n) < 9.0e15 ? static_cast<qint64>(n) : 0;
}

QString DeleteFailureDetails(int status, const QUrl& url, const QByteArray& body) {
    // The parts are joined with " :: ", so a 404 reads "404 :: ", then the address, then the body
    // as decoded by OutsideText.
    return QString::number(status) + QStringLiteral(" :: ") + url.toString() +
           QStringLiteral(" :: ") + OutsideText::FromUtf8(body);
}

QString RenameFailureDetails(int status, const QByteArray& body) {
    return QString::number(status) + QStringLiteral(" :: ") + OutsideText::FromUtf8(body);
}

} // namespace CloudPlaylists
