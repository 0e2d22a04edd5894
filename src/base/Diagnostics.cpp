/*
 * Hides secrets in text lines and builds the diagnostics report from Facts, running every line of
 * that report through Blot.
 */
#include "base/Diagnostics.h"

#include <QRegularExpression>

namespace Diagnostics {

QString Blot(const QString& line, const QStringList& secrets) {
    QString out = line;
    for (const QString& secret : secrets)
        // A value of a few characters could be any word; real tokens are far longer.
        if (secret.size() >= 6)
            out.replace(secret, Hidden);
    // A download address carries its shared-access signature in the query.
    static const QRegularExpression query(QStringLiteral("(\\w+://[^\\s?#]*)\\?[^\\s#]*"));
    out.replace(query, QStringLiteral("\\1?") + Hidden);
    static const QRegularExpression bearer(QStringLiteral("(Bearer)\\s+\\S+"),
                                           QRegularExpression::CaseInsensitiveOption);
    out.replace(bearer, QStringLiteral("\\1 ") + Hidden);
    static const QRegularExpression named(
        QStringLiteral("\\b(\\w*(?:token|password|secret|sig)\\w*)(\\s*[=:]\\s*)[^\\s&,;]+"),
        QRegularExpression::CaseInsensitiveOption);
    // A word that contains token, password, secret or sig, followed by "=" or ":", keeps its name
    // and separator, and its value up to a space, "&", "," or ";" is hidden: "refresh_token: abc"
    // becomes "refresh_token: [hidden]".
    out.replace(named, QStringLiteral("\\1\\2") + Hidden);
    return out;
}

QString Text(const Facts& facts) {
    QStringList lines;
    lines << QStringLiteral("Reelmont diagnostics");
    lines << QStringLiteral("Version: ") + facts.version;
    lines << QStringLiteral("Video path: ") + facts.videoPath;
    lines << facts.platform;
    // An empty line sets the list of problems apart from the facts above it.
    lines << QString() << QStringLiteral("Last problems (newest last):");
    if (facts.recentLines.isEmpty())
        lines << QStringLiteral("none since Reelmont started");
    else
        lines << facts.recentLines;
    QStringList blotted;
    for (const QString& line : lines)
        blotted << Blot(line, facts.secrets);
    // Every line ends with a newline, the last one included.
    return blotted.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace Diagnostics
