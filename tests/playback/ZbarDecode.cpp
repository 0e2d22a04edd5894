/*
 * Reads the text of QR codes in a picture with libzbar. ZbarDecode turns the picture into 8-bit
 * grey and hands it to scan, which copies the pixels, runs a scanner enabled for QR codes only and
 * collects each symbol's data as UTF-8; when nothing is found, the grey picture is inverted and
 * scanned once more.
 */
#include "ZbarDecode.h"

#include <zbar.h>

using namespace zbar;

namespace {
QStringList scan(const QImage& gray) {
    QStringList texts;
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    // Every symbology is switched off, then QR back on, so other barcode kinds are never reported.
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    // Give zbar a tightly packed copy; QImage rows are padded to 4 bytes.
    QByteArray pixels;
    pixels.reserve(qsizetype(gray.width()) * gray.height());
    for (int y = 0; y < gray.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(gray.constScanLine(y)), gray.width());
    zbar_image_t* image = zbar_image_create();
    // Y800 is zbar's single-channel 8-bit grey layout, matching Format_Grayscale8 and the packed
    // copy.
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, unsigned(gray.width()), unsigned(gray.height()));
    // With no cleanup handler zbar does not free the buffer; pixels outlives the image, which is
    // destroyed before scan returns.
    zbar_image_set_data(image, pixels.constData(), unsigned(pixels.size()), nullptr);
    // A positive result is the number of symbols found; zero or an error leaves texts empty.
    if (zbar_scan_image(scanner, image) > 0) {
        for (const zbar_symbol_t* s = zbar_image_first_symbol(image); s; s = zbar_symbol_next(s))
            texts << QString::fromUtf8(zbar_symbol_get_data(s),
                                       int(zbar_symbol_get_data_length(s)));
    }
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return texts;
}
} // namespace

QStringList ZbarDecode(const QImage& image) {
    QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    QStringList texts = scan(gray);
    // The inverted pass runs only when the first found nothing, so a dark-on-light code is never
    // read twice.
    if (texts.isEmpty()) {
        gray.invertPixels();
        texts = scan(gray);
    }
    return texts;
}
