/*
 * Checks video IDs, builds player page addresses from them and compares page addresses.
 */
#include "playback/YouTubeAddress.h"

#include <QRegularExpression>

namespace YouTubeAddress {

bool IsVideoID(const QString& id) {
    // Built once; "+" needs at least one character, so an empty ID fails.
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return allowed.match(id).hasMatch();
}

QUrl PlayerPage(const QString& serviceHost, const QString& id, int volume, bool preview) {
    if (!IsVideoID(id))
        return QUrl();
    QString address = QStringLiteral("https://") + serviceHost + QStringLiteral("/youtube/") + id +
                      QLatin1Char('/') + QString::number(qBound(0, volume, 100));
    if (preview)
        address += QStringLiteral("?controls=1");
    return QUrl(address, QUrl::StrictMode);
}

bool SamePage(const QUrl& a, const QUrl& b) {
    if (!a.isValid() || !b.isValid() || a.isEmpty() || b.isEmpty())
        return false;
    const auto port = [](const QUrl& url) {
        const QString scheme = url.scheme();
        return url.port(scheme == QLatin1String("https")  ? 443
                        : scheme == QLatin1String("http") ? 80
                                                          : -1);
    };
    // An empty path is the root ("https://h" asks for "https://h/").
    const auto path = [](const QUrl& url) {
        const QString p = url.path(QUrl::FullyEncoded);
        return p.isEmpty() ? QStringLiteral("/") : p;
    };
    // hasQuery is compared too, so "/p?" and "/p" differ although both query strings are empty.
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           port(a) == port(b) && a.userInfo(QUrl::FullyEncoded) == b.userInfo(QUrl::FullyEncoded) &&
           path(a) == path(b) && a.hasQuery() == b.hasQuery() &&
           a.query(QUrl::FullyEncoded) == b.query(QUrl::FullyEncoded);
}

} // namespace YouTubeAddress
