#pragma once

#include "base/Outcome.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>

// What the cloud playlist windows send and receive, without any window: the service paths, the
// list answers read into rows and the JSON bodies of the writes.
namespace CloudPlaylists {

// A practice of the account: its display name (after the name fix-up) and its id exactly as the
// service sent it, so it can go back unchanged.
struct Practice {
    QString name;
    QJsonValue id;
};

// One cloud playlist as the manager lists it.
struct Playlist {
    QString id;           // decimal digits
    QString name;         // as received
    QString content;      // playlist text with its line ends normalized
    QString lastModified; // the first 10 characters of "updated_at"
};

// A practice id as text for a path: numbers in decimal, strings as they are.
QString IdText(const QJsonValue& id);

QString PracticesPath(const QString& userId);
QString PracticePlaylistsPath(const QJsonValue& practiceId);
QString PlaylistPath(const QString& playlistId);
inline constexpr const char* CreatePath = "/api/user-playlist";

// The practices answer; a failure when it is not a JSON array of objects with a string "name"
// and a number or string "practice_id" ("." and ".." are no ids).
Outcome<QList<Practice>> ReadPractices(const QByteArray& body);
// The playlists answer; a failure when it is not a JSON array of objects with an integer "id" and
// string "name" and "content" ("updated_at" may be missing or null: no date is shown then).
Outcome<QList<Playlist>> ReadPlaylists(const QByteArray& body);

// Whether the playlist text has a row of a movie file on this computer, which the practice's
// other computers cannot play.
bool HoldsLocalFiles(const QString& content);

// Compact JSON bodies of the three writes.
QByteArray UpdateBody(const QString& content);
QByteArray NewPlaylistBody(const QString& name, const QString& content, const QJsonValue& practice,
                           qint64 createdBy);
QByteArray RenameBody(const QString& name, const QString& playlistId);

// The preference "userid" read as a whole number (0 when it does not start with one).
qint64 WholeNumber(const QString& text);

// The details alert after a failed delete: status " :: " URL " :: " body.
QString DeleteFailureDetails(int status, const QUrl& url, const QByteArray& body);
// The details alert after a failed rename: status " :: " body.
QString RenameFailureDetails(int status, const QByteArray& body);

} // namespace CloudPlaylists
