#include "choosers/QRText.h"

namespace QRText {

QString Wifi(int security, const QString& name, const QString& password) {
    switch (security) {
    case WPA:
        return QStringLiteral("WIFI:T:WPA;S:") + name + QStringLiteral(";P:") + password +
               QStringLiteral(";;");
    case WEP:
        return QStringLiteral("WIFI:T:WEP;S:") + name + QStringLiteral(";P:") + password +
               QStringLiteral(";;");
    default:
        return QStringLiteral("WIFI:T:nopass;S:") + name + QStringLiteral(";;");
    }
}

} // namespace QRText
