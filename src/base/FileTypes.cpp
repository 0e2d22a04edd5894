/*
 * Describes the kinds of file the program opens and turns them into file dialog filters. The three
 * definitions live in one registry that each accessor fills on first use, so Register only makes
 * that happen early. List hands out pointers into that static registry, and those pointers stay
 * valid for the whole process. Suffixes parses the extension text again on each call and feeds
 * matches, DialogFilter and DialogFilters.
 */
#include "base/FileTypes.h"

#include <QFileInfo>
#include <QSet>

QStringList FileType::Suffixes() const {
    QStringList out;
    // Empty parts between separators are skipped. A duplicate keeps its first place, so the movie
    // list, which names some extensions twice, yields each of them once.
    for (const QString& part : Extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QString s = part.trimmed().toLower();
        if (s.startsWith(QLatin1Char('.')))
            s.remove(0, 1);
        if (!s.isEmpty() && !out.contains(s))
            out.append(s);
    }
    return out;
}

bool FileType::matches(const QString& fileName) const {
    // Only the text after the last dot counts, so "a.tar.MP4" gives "mp4". A name with no dot
    // never matches.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return !suffix.isEmpty() && Suffixes().contains(suffix);
}

QString FileType::DialogFilter() const {
    QStringList globs;
    for (const QString& s : Suffixes())
        globs << QStringLiteral("*.") + s;
    return Name + QStringLiteral(" (") + globs.join(QLatin1Char(' ')) + QLatin1Char(')');
}

namespace FileTypes {
namespace {
struct Registry {
    FileType movies, ztvp, rmpl;
    QList<const FileType*> list;
    bool registered = false;
};

Registry& registry() {
    static Registry r;
    // The flag is set before the definitions are filled, so they are made only once. The objects
    // are static and never move, which keeps the pointers in the list valid.
    if (!r.registered) {
        r.registered = true;
        r.movies = {
            QStringLiteral("All Movie Types"),
            QStringLiteral(".avi;.vfw;.avi;.wmv;.wma;.wm;.asf;.ass;.wvx;.wmx;.wax;.asx;.mp4;"
                           ".mpe;.mpeg;.mpg;.m1s;.m1v;.m1a;.m75;.m15;.mp2;.mpm;.mpv;.mpa;"
                           ".mov;.qt;.mqv;.wmv;.wma;.wm;.asf;.ass;.wvx;.wmx;.wax;.asx;.m4v"),
            QString(),
            QString(),
            QString(),
            true,
            QStringLiteral(", public.data"),
            QString()};
        r.ztvp = {QStringLiteral("ZUNO TV Playlist"),
                  QStringLiteral(".ztvp"),
                  QStringLiteral("ZTVP"),
                  QString(),
                  QString(),
                  false,
                  QStringLiteral("public.text, public.data"),
                  QStringLiteral("com.zunodental.zunotv-zunotvplaylist")};
        r.rmpl = {QStringLiteral("Reelmont Playlist"),
                  QStringLiteral(".rmpl"),
                  QStringLiteral("RMPL"),
                  QString(),
                  QString(),
                  false,
                  QStringLiteral("public.text, public.data"),
                  QStringLiteral("com.brenlow.reelmont-reelmontplaylist")};
        r.list = {&r.movies, &r.ztvp, &r.rmpl};
    }
    return r;
}
} // namespace

void Register() {
    registry();
}
const FileType& AllMovieTypes() {
    return registry().movies;
}
const FileType& ZUNOTVPlaylist() {
    return registry().ztvp;
}
const FileType& ReelmontPlaylist() {
    return registry().rmpl;
}
// Fixed text. Each name here must equal a Name above, or DialogFilters drops it.
QString All() {
    return QStringLiteral("All Movie Types;ZUNO TV Playlist;Reelmont Playlist");
}
const QList<const FileType*>& List() {
    return registry().list;
}

QString Join(const QList<const FileType*>& types) {
    QStringList names;
    for (const FileType* t : types)
        if (!t->Name.isEmpty())
            names << t->Name;
    return names.join(QLatin1Char(';'));
}

QStringList DialogFilters(const QString& names) {
    QStringList filters;
    QStringList globs;
    // A name that matches no type is skipped. A name given twice produces its filter twice, while
    // its patterns are added to the combined filter only once.
    for (const QString& name : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        for (const FileType* t : List())
            if (t->Name == name) {
                filters << t->DialogFilter();
                for (const QString& s : t->Suffixes())
                    if (!globs.contains(QStringLiteral("*.") + s))
                        globs << QStringLiteral("*.") + s;
            }
    // A dialog shows one filter at a time: the first one takes every given type.
    if (filters.size() > 1)
        filters.prepend(QStringLiteral("All Supported Files (") + globs.join(QLatin1Char(' ')) +
                        QLatin1Char(')'));
    // With two known names whose types take .a and .b, the result is "All Supported Files (*.a
    // *.b)", followed by each type's own filter in the order the names were given.
    return filters;
}
} // namespace FileTypes
