#pragma once

#include <QString>

// The text a marketing segment's QR code encodes. Fields go in exactly as typed: nothing is
// trimmed and nothing escaped.
namespace QRText {

// Security types in the order of the Wi-Fi dialog's popup.
enum Security { OpenNetwork = 0, WPA = 1, WEP = 2 };

// "WIFI:T:nopass;S:<name>;;" for an open network (the password is ignored), else
// "WIFI:T:WPA;S:<name>;P:<password>;;" or the same with WEP.
QString Wifi(int security, const QString& name, const QString& password);

} // namespace QRText
