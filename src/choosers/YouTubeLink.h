#pragma once

#include "base/Outcome.h"

#include <QRegularExpression>
#include <QString>
#include <QUrl>

// Reading a YouTube video ID out of a pasted link, and asking YouTube's oEmbed endpoint for its
// title.
namespace YouTubeLink {
// The identifier pattern, case-insensitive; the ID is capture group 7.
const QRegularExpression& Pattern();

struct Extraction {
    bool matched = false; // the text holds one of the link forms
    QString id;           // capture group 7, as it stands
    QString error;        // the pattern engine's complaint, if it had one
};
Extraction Extract(const QString& text);

// The oEmbed look-up for `id` on `host`: "/oembed?url=<watch page>%3Fv%3D<id>&format=json", the
// ID not encoded. Only for an ID that YouTubeAddress::IsVideoID accepts.
QUrl OEmbedAddress(const QString& host, const QString& id);
// YouTube's watch page, without a scheme, as the oEmbed query names it.
inline constexpr const char* WatchPage = "www.youtube.com/watch";

// The title of an oEmbed answer: a JSON object with a "title" text. A failure for anything else.
Outcome<QString> TitleOf(const QByteArray& body);
} // namespace YouTubeLink
