#pragma once

#include <QString>
#include <QStringList>

// What a person copies for support (Help > Copy Diagnostics): the version, the machine, how
// video reaches the screen and the last problems, as plain text. Never a token, password or
// secret: the values known to be secret are blotted out wherever they appear, and so is anything
// that looks like one (an address's query, a bearer header, "token=", "password:").
namespace Diagnostics {

struct Facts {
    QString version;
    QString videoPath;
    QStringList platform;    // "name: value" lines
    QStringList recentLines; // the log lines kept in memory, oldest first
    QStringList secrets;     // values that must not appear (tokens, the client secret)
};

inline const QString Hidden = QStringLiteral("[hidden]");

// `line` with every secret and everything that looks like one replaced by Hidden.
QString Blot(const QString& line, const QStringList& secrets);
QString Text(const Facts& facts);

} // namespace Diagnostics
