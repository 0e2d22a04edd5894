#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One kind of file the program deals with.
struct FileType {
    QString Name;
    QString Extensions; // ";"-separated, each with its leading dot
    QString MacType;
    QString MacCreator;
    QString MimeType;
    bool Imported = false;
    QString ConformsTo;
    QString Identifier;

    // The distinct extensions, lower case, without dots.
    QStringList Suffixes() const;
    // True when the file name's extension is one of ours (case-insensitive).
    bool matches(const QString& fileName) const;
    // Dialog filter text, e.g. "Reelmont Playlist (*.rmpl)".
    QString DialogFilter() const;
};

namespace FileTypes {
// Creates the three definitions; done once at start-up, before the application object.
void Register();
const FileType& AllMovieTypes();
const FileType& ZUNOTVPlaylist();
const FileType& ReelmontPlaylist();
// "All Movie Types;ZUNO TV Playlist;Reelmont Playlist"
QString All();
// The three definitions in the order they were created.
const QList<const FileType*>& List();
// Joins the given types' names with ";" as a dialog filter stands for them.
QString Join(const QList<const FileType*>& types);
// Qt dialog filters for a ";"-joined list of type names, one filter line per type; with more
// than one type, a filter that takes them all comes first.
QStringList DialogFilters(const QString& names);
} // namespace FileTypes
