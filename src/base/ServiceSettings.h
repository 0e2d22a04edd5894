#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>

// Where the program finds the Brenlow service. Defaults are the production hosts; an optional
// ~/.config/Reelmont/service.json overrides any of them (the demo and the tests use it to point
// the program at a local stand-in).
class ServiceSettings {
public:
    QString serviceHost;  // host[:port] of the web service
    QString assetHost;    // host[:port] of the video files
    QString oembedHost;   // host[:port] of the YouTube oEmbed endpoint
    QString clientSecret; // OAuth client secret
    QString extraCaFile;  // PEM file trusted in addition to the system's certificates
    QList<QSslCertificate> extraCertificates;

    // A settings file larger than this is not read.
    static constexpr qint64 MaxFileSize = 1 << 20;

    static ServiceSettings defaults();
    // Reads the settings file at `path`. A missing file gives the defaults silently; an
    // unreadable or malformed one gives the defaults and one line in the system log.
    static ServiceSettings FromFile(const QString& path);
    static QString DefaultPath();
};
