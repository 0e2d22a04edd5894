#pragma once

#include <QString>
#include <QUrl>

// The addresses of the YouTube player and what may go into them.
namespace YouTubeAddress {
// True when `id` is made only of the characters a YouTube video ID holds (ASCII letters, digits,
// "-" and "_") and is not empty. Anything else never reaches an address.
bool IsVideoID(const QString& id);

// The service's player page for a video: "https://" + host + "/youtube/" + id + "/" + volume,
// with "?controls=1" for a preview. The volume is kept to 0..100. An invalid URL when the ID is
// not one (IsVideoID).
QUrl PlayerPage(const QString& serviceHost, const QString& id, int volume, bool preview);

// True when two addresses name the same page: the same scheme, host (any letter case) and
// port, a missing port counting as the scheme's default ("https://h:443/p" is "https://h/p"),
// and the same user, path and query. The fragment stays within a page and is not compared.
// The web engine reports addresses with the default port left out.
bool SamePage(const QUrl& a, const QUrl& b);
} // namespace YouTubeAddress
