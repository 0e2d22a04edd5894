#pragma once

#include <QImage>
#include <QString>

// A QR Code made with libzint (symbology QR Code, scale 16, the generator's defaults for
// everything else), without a quiet zone. A null image when the generator makes none (empty
// text, text too long).
QImage QRCodeImage(const QString& text, quint32 foreColor, quint32 backColor);
