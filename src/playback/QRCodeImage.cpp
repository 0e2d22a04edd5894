/*
 * Turns text into a QR Code picture: the text's UTF-8 bytes go to libzint, which renders an RGB
 * bitmap at scale 16 in the two given colours, and its rows are copied into a QImage. Each failure
 * on the way gives a null image.
 */
#include "playback/QRCodeImage.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <zint.h>

QImage QRCodeImage(const QString& text, quint32 foreColor, quint32 backColor) {
    const QByteArray data = text.toUtf8();
    if (data.isEmpty())
        return {};
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol)
        return {};
    symbol->symbology = BARCODE_QRCODE;
    symbol->scale = 16;
    // Only the low 24 bits of each colour are written, as six upper-case hex digits: 0x12345678
    // becomes "345678".
    std::snprintf(symbol->fgcolour, sizeof symbol->fgcolour, "%06X", foreColor & 0xFFFFFFu);
    std::snprintf(symbol->bgcolour, sizeof symbol->bgcolour, "%06X", backColor & 0xFFFFFFu);
    const int result = ZBarcode_Encode_and_Buffer(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()),
        0);
    // Warnings (below ZINT_ERROR) still give a picture.
    if (result >= ZINT_ERROR || !symbol->bitmap || symbol->bitmap_width <= 0 ||
        symbol->bitmap_height <= 0)
        return {};

    const int width = symbol->bitmap_width;
    const int height = symbol->bitmap_height;
    QImage image(width, height, QImage::Format_RGB888);
    if (image.isNull())
        return {};
    // The bitmap holds three bytes per pixel with no row padding, while a QImage row may be
    // padded, so rows are copied one at a time.
    const qsizetype rowBytes = qsizetype(width) * 3;
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), symbol->bitmap + qsizetype(y) * rowBytes, size_t(rowBytes));
    return image;
}
