#include "base/ServiceSettings.h"

#include "base/BoundedRead.h"
#include "base/SystemLog.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <optional>

namespace {
void takeString(const QJsonObject& o, const char* key, QString& into) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString() && !v.toString().trimmed().isEmpty())
        into = v.toString().trimmed();
}
} // namespace

ServiceSettings ServiceSettings::defaults() {
    ServiceSettings s;
    s.serviceHost = QStringLiteral("app.brenlow.com");
    s.assetHost = QStringLiteral("assets.brenlow.com");
    s.oembedHost = QStringLiteral("www.youtube.com");
    s.clientSecret = QStringLiteral("Qe7Lw2Xb9Rk4Tz8Mh3Vn6Yc1Pd5Gs0Fj7Ua2Ho9K");
    return s;
}

QString ServiceSettings::DefaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Reelmont/service.json");
}

namespace {
// The certificates of the one file named: a regular file of PEM text of a few MiB at most. A
// folder, a device or a pattern is not read (QSslCertificate::fromPath would search the folders
// from the one named, or from the working folder for a bare name, following links).
QList<QSslCertificate> readCertificates(const QString& path) {
    constexpr qint64 MaxCaFile = 4 << 20;
    if (!QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const Outcome<QByteArray> bytes = ReadAtMost(file, MaxCaFile);
    // The caller logs a file that gave no certificate.
    return bytes ? QSslCertificate::fromData(bytes.Value(), QSsl::Pem) : QList<QSslCertificate>();
}
} // namespace

ServiceSettings ServiceSettings::FromFile(const QString& path) {
    ServiceSettings s = defaults();
    const QFileInfo info(path);
    if (!info.exists())
        return s;
    QFile file(path);
    // A folder or a pipe would never give a whole file.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        SystemLog::error(
            QStringLiteral("Service settings %1 could not be read: %2")
                .arg(path, info.isFile() ? file.errorString() : QStringLiteral("not a file")));
        return s;
    }
    // A settings file is a few hundred bytes; anything huge is not ours.
    const Outcome<QByteArray> bytes = ReadAtMost(file, MaxFileSize);
    if (!bytes) {
        SystemLog::error(
            QStringLiteral("Service settings %1 are larger than %2 KiB or could not be read; "
                           "using defaults")
                .arg(path)
                .arg(MaxFileSize >> 10));
        return s;
    }
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes.Value(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        SystemLog::error(
            QStringLiteral("Service settings %1 are not a JSON object; using defaults").arg(path));
        return s;
    }
    const QJsonObject o = doc.object();
    takeString(o, "service_host", s.serviceHost);
    takeString(o, "asset_host", s.assetHost);
    takeString(o, "oembed_host", s.oembedHost);
    takeString(o, "client_secret", s.clientSecret);
    takeString(o, "extra_ca_file", s.extraCaFile);
    if (!s.extraCaFile.isEmpty()) {
        s.extraCertificates = readCertificates(s.extraCaFile);
        if (s.extraCertificates.isEmpty())
            SystemLog::error(
                QStringLiteral("No certificate could be read from %1").arg(s.extraCaFile));
    }
    return s;
}
