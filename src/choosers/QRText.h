#pragma once

#include <QString>

// The text a marketing segment's QR code encodes. Fields go in as typed (nothing is trimmed);
// in a Wi-Fi text the characters that the format itself uses are escaped, as phones expect.
namespace QRText {

// Security types in the order of the Wi-Fi dialog's popup.
enum Security { OpenNetwork = 0, WPA = 1, WEP = 2 };

// A network name or password for a Wi-Fi text: "\", ";", ",", ":" and '"' each get a
// backslash before them, so a ";" in a password does not end it.
QString WifiField(const QString& text);

// "WIFI:T:nopass;S:<name>;;" for an open network (the password is ignored), else
// "WIFI:T:WPA;S:<name>;P:<password>;;" or the same with WEP; name and password escaped.
// Only new texts are built here: a text stored in a playlist stays as it was written.
QString Wifi(int security, const QString& name, const QString& password);

} // namespace QRText
