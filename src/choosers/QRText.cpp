/*
 * Builds Wi-Fi QR texts, escaping the format's special characters in each field.
 */
#include "choosers/QRText.h"

namespace QRText {

// Example: "a;b" becomes "a\;b", and "x\y" becomes "x\\y"; all other characters are copied
// unchanged.
QString WifiField(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\' || c == u';' || c == u',' || c == u':' || c == u'"')
            out += u'\\';
        out += c;
    }
    return out;
}

QString Wifi(int security, const QString& name, const QString& password) {
    const QString network = QStringLiteral("S:") + WifiField(name);
    switch (security) {
    case WPA:
        return QStringLiteral("WIFI:T:WPA;") + network + QStringLiteral(";P:") +
               WifiField(password) + QStringLiteral(";;");
    case WEP:
        return QStringLiteral("WIFI:T:WEP;") + network + QStringLiteral(";P:") +
               WifiField(password) + QStringLiteral(";;");
    // Any security value other than WPA or WEP, including out-of-range ones, gives an open-network
    // text without a password.
    default:
        return QStringLiteral("WIFI:T:nopass;") + network + QStringLiteral(";;");
    }
}

} // namespace QRText
