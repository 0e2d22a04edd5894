#pragma once

#include <QImage>
#include <QStringList>

// Decodes the QR codes in a picture with libzbar. Light-on-dark codes are read from the
// inverted picture as well.
QStringList ZbarDecode(const QImage& image);
