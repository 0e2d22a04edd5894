#include "playback/YouTubeAddress.h"

#include <QRegularExpression>

namespace YouTubeAddress {

bool IsVideoID(const QString& id) {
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

} // namespace YouTubeAddress
