#pragma once

#include "base/Outcome.h"
#include "playlist/Segment.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Reading the list answers of the service for the content choosers, without any window: each
// reader takes a body and gives plain values, or says why the body cannot be used.
namespace ChooserLists {

// One popup row: the name as stored (FixedName), and its row tag (a slug or an id as text).
struct Entry {
    QString name;
    QString tag;
};

// A service name as rows store it: the first "amp;" (any case) becomes "&", so the service's
// "&amp;" becomes "&&", as the service's other programs write it.
QString FixedName(const QString& name);
// A stored name or title as popup menus and lists show it: each "&&" as one "&" (menus show
// them so), a single "&" as it is, cut to a few hundred characters. Only for showing: rows keep
// the stored text.
QString ShownText(const QString& text);

// "/api/list-edu" and "/api/list-greeting": objects with "name" and "slug" as strings.
Outcome<QList<Entry>> NamesAndSlugs(const QByteArray& body);
// "/api/list-marketing" and "/api/list-playlist": objects with "name" (string) and "id" (a whole
// number, or text other than "." and ".."), the id becoming the tag.
Outcome<QList<Entry>> NamesAndIds(const QByteArray& body);

// The eight columns of a marketing video: slug, stored name, QR type as decimal digits, then
// QR left, top, width, fore and back colour as received.
enum VideoColumn { Slug, Name, QRType, QRLeft, QRTop, QRWidth, QRForeColor, QRBackColor };
inline constexpr int VideoColumnCount = 8;
// "/api/list-marketing/..." : "name", "slug" and the five QR texts as strings, "qr_type" as a
// whole number.
Outcome<QList<QStringList>> Videos(const QByteArray& body);

// "/api/list-playlist/<id>": the "content" (a string) of the last element, its line ends made
// line feeds; the empty text for an empty array.
Outcome<QString> PlaylistContent(const QByteArray& body);

// The video list for a category tag: "/api/list-marketing/latest" for 0, the tag appended for a
// positive number, the empty text (no request) for a negative one. The tag's value is the
// number it begins with, 0 when it begins with none. A tag goes into a path as one
// percent-encoded segment (ids in digits are unchanged), so no answer can point a request
// elsewhere.
QString VideoListPath(const QString& tag);
// A premade playlist's content: "/api/list-playlist/" and the tag as one segment.
QString PlaylistPath(const QString& tag);

// The marketing segment for a video row: the slug, the name, full volume, and the QR code of
// columns 2 to 7 of the row as the service wrote them.
Segment MarketingSegment(const QStringList& video);
// The QR type that decides which QR dialog follows (1 link, 2 Wi-Fi, anything else none): the
// whole part of column 2 when it is positive, else 0.
int QRTypeOf(const QStringList& video);

} // namespace ChooserLists
