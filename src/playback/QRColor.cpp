/*
 * Reads a colour cell into 0xRRGGBB. anyForm picks the form by prefix, then hex or decimal read
 * the digits, each refusing any other character; Parse turns no result into a failure that quotes
 * the cell, and ParsePair logs and keeps the defaults when either cell fails.
 */
#include "playback/QRColor.h"

#include "base/SystemLog.h"

namespace QRColor {

namespace {
// The length is checked before any digit is read, so at most six hex digits are taken and the
// value cannot pass 0xFFFFFF.
std::optional<quint32> hex(QStringView digits, qsizetype minLength, qsizetype maxLength) {
    if (digits.size() < minLength || digits.size() > maxLength)
        return std::nullopt;
    quint32 value = 0;
    for (QChar c : digits) {
        const char16_t u = c.unicode();
        const int d = (u >= u'0' && u <= u'9')   ? u - u'0'
                      : (u >= u'a' && u <= u'f') ? u - u'a' + 10
                      : (u >= u'A' && u <= u'F') ? u - u'A' + 10
                                                 : -1;
        if (d < 0)
            return std::nullopt;
        value = value * 16 + quint32(d);
    }
    return value;
}

std::optional<quint32> decimal(QStringView digits) {
    // Eight digits at most keep the value below 10^8, well inside quint32, before the range check;
    // "16777216" fails only at that check.
    if (digits.isEmpty() || digits.size() > 8)
        return std::nullopt;
    quint32 value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + quint32(c.unicode() - '0');
    }
    if (value > 0xFFFFFF)
        return std::nullopt;
    return value;
}
} // namespace

namespace {
std::optional<quint32> anyForm(const QString& cell) {
    const QString text = cell.trimmed();
    const QStringView view(text);
    if (view.startsWith(u'#'))
        return hex(view.mid(1), 6, 6);
    if (view.startsWith(u"&h", Qt::CaseInsensitive) || view.startsWith(u"0x", Qt::CaseInsensitive))
        return hex(view.mid(2), 1, 6);
    // Six characters that read as hex are the bare "RRGGBB" form ("000000", "0E6E55"); any
    // other run of digits is the decimal form.
    if (auto value = hex(view, 6, 6))
        return value;
    return decimal(view);
}
} // namespace

Outcome<quint32> Parse(const QString& cell) {
    if (const std::optional<quint32> value = anyForm(cell))
        return *value;
    return Outcome<quint32>::Failed(QStringLiteral("not a colour: \u201c") + cell +
                                    QStringLiteral("\u201d"));
}

Pair ParsePair(const QString& foreCell, const QString& backCell) {
    const Outcome<quint32> fore = Parse(foreCell);
    const Outcome<quint32> back = Parse(backCell);
    if (!fore || !back) {
        SystemLog::error(QStringLiteral("QR code drawn black on white: ") +
                         (fore ? back.Error() : fore.Error()));
        return {};
    }
    return {fore.Value(), back.Value()};
}

} // namespace QRColor
