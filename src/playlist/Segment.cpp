#include "playlist/Segment.h"

#include <algorithm>

double Segment::Number(const QString& cell) {
    // Like a BASIC Val(): leading blanks, an optional sign, digits and one decimal point. Read in
    // place: every row loaded reads several of these.
    const QStringView s = QStringView(cell).trimmed();
    int i = 0;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
        ++i;
    const int digitsStart = i;
    bool dot = false;
    bool plain = true; // ASCII digits only
    double digits = 0; // every digit, the point left out
    double scale = 1;  // 10 to the number of digits after the point
    while (i < s.size() && (s[i].isDigit() || (!dot && s[i] == QLatin1Char('.')))) {
        if (s[i] == QLatin1Char('.')) {
            dot = true;
        } else if (s[i].unicode() <= '9') {
            digits = digits * 10 + (s[i].unicode() - '0');
            if (dot)
                scale *= 10;
        } else {
            plain = false;
        }
        ++i;
    }
    const int count = i - digitsStart - (dot ? 1 : 0);
    if (count == 0)
        return 0;
    // Up to 15 digits both parts are exact, so the one division rounds as a full parse would;
    // every row loaded reads several cells, nearly all of them this short.
    if (plain && count <= 15) {
        const double value = digits / scale;
        return s[0] == QLatin1Char('-') ? -value : value;
    }
    bool ok = false;
    const double value = s.left(i).toDouble(&ok);
    return ok ? value : 0;
}

int Segment::Integer(const QString& cell) {
    const double value = Number(cell);
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return int(value);
}

QString Segment::Clean(const QString& cell) {
    const auto breaksRow = [](QChar c) {
        return c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
    };
    // Most cells are clean already: they stay shared rather than copied.
    if (std::none_of(cell.cbegin(), cell.cend(), breaksRow))
        return cell;
    QString out = cell;
    for (QChar& c : out)
        if (breaksRow(c))
            c = QLatin1Char(' ');
    return out;
}

QString Segment::NormalizeLineEnds(const QString& text) {
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

Segment::Type Segment::TypeOf(const QString& kindCell) {
    switch (Integer(kindCell)) {
    case 0:
        return Type::MovieFile;
    case 1:
        return Type::Education;
    case 2:
        return Type::YouTube;
    case 3:
        return Type::Marketing;
    default:
        return Type::Unknown;
    }
}

Segment::Segment() : mCells(ColumnCount) {}

Segment Segment::FromCells(const QStringList& cells) {
    Segment segment;
    const qsizetype count = std::min<qsizetype>(cells.size(), ColumnCount);
    for (qsizetype i = 0; i < count; ++i)
        segment.mCells[i] = Clean(cells[i]);
    segment.Read();
    return segment;
}

namespace {

Segment Made(const char* kind, const QString& source, const QString& title) {
    return Segment::FromCells(
        {QLatin1String(kind), source, QString(), title, QStringLiteral("100")});
}

} // namespace

Segment Segment::MovieFile(const QString& source, const QString& title) {
    return Made(KindText::MovieFile, source, title);
}

Segment Segment::ServiceVideo(Type type, const QString& slug, const QString& title) {
    // Greetings are marketing videos; nothing but the service's two kinds is made here.
    return Made(type == Type::Education ? KindText::Education : KindText::Marketing, slug, title);
}

Segment Segment::YouTube(const QString& videoId, const QString& title) {
    return Made(KindText::YouTube, videoId, title);
}

Segment Segment::Marketing(const QString& slug, const QString& title, const QRCells& qr) {
    return FromCells({QLatin1String(KindText::Marketing), slug, QString(), title,
                      QStringLiteral("100"), qr.type, qr.left, qr.top, qr.width, qr.foreColor,
                      qr.backColor});
}

void Segment::SetCell(int column, const QString& text) {
    if (column < 0 || column >= ColumnCount)
        return;
    mCells[column] = Clean(text);
    Read();
}

Segment Segment::WithoutQR() const {
    return FromCells(mCells.mid(0, Volume + 1));
}

void Segment::Read() {
    mType = TypeOf(mCells.at(Kind));
    mVolume = Integer(mCells.at(Volume));
    mQR.type = Integer(mCells.at(QRType));
    mQR.left = Number(mCells.at(QRLeft));
    mQR.top = Number(mCells.at(QRTop));
    mQR.width = Number(mCells.at(QRWidth));
    mQR.foreColor = mCells.at(QRForeColor);
    mQR.backColor = mCells.at(QRBackColor);
    mQR.text = mCells.at(QRText);
}
