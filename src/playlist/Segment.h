#pragma once

#include <QString>
#include <QStringList>

// One playlist row. Its twelve cells keep the text they were read or made with, so a stored,
// exported or cloud playlist is written back exactly as it came ("050", "12.5px", an unknown kind
// "7"); what the program acts on (the kind, the volume, the QR code's numbers) is read from that
// text once, when a cell is set.
class Segment {
public:
    // The columns of a segment row.
    enum Column {
        Kind = 0,
        Source,
        Badge,
        Title,
        Volume,
        QRType,
        QRLeft,
        QRTop,
        QRWidth,
        QRForeColor,
        QRBackColor,
        QRText,
        ColumnCount
    };

    // Segment kinds as they stand in the Kind cell.
    struct KindText {
        static constexpr const char* MovieFile = "0";
        static constexpr const char* Education = "1";
        static constexpr const char* YouTube = "2";
        static constexpr const char* Marketing = "3";
    };

    // What a segment is, for everything that acts on it (players, downloads, previews).
    enum class Type { Unknown, MovieFile, Education, YouTube, Marketing };
    // The Kind cell read as a number (so "" and "abc" are a movie file, as any number cell reads
    // 0); a number other than 0 to 3 is Unknown.
    static Type TypeOf(const QString& kindCell);
    // Education videos and marketing videos (greetings among them) come from the service.
    static bool IsServiceVideo(Type type) {
        return type == Type::Education || type == Type::Marketing;
    }

    // The number at the start of a cell ("12.5px" -> 12.5, "abc" -> 0).
    static double Number(const QString& cell);
    // The same, cut toward zero.
    static int Integer(const QString& cell);
    // A cell as it may be stored: tabs and line ends would break the row, so each becomes a space.
    static QString Clean(const QString& cell);
    // Every line end (CR LF, lone CR, LF) as one LF.
    static QString NormalizeLineEnds(const QString& text);

    // A marketing video's QR code as the service describes it, kept as its text.
    struct QRCells {
        QString type, left, top, width, foreColor, backColor;
    };
    // The QR code a segment carries, read from its cells.
    struct QRCode {
        int type = 0; // 1 a link, 2 a Wi-Fi network; 0 (or anything not positive) none
        double left = 0, top = 0, width = 0; // fractions of the screen
        QString foreColor, backColor, text;
    };

    // A row of twelve empty cells.
    Segment();
    // A row from its cells as playlist text holds them: cells past the twelfth are dropped,
    // missing ones are empty, tabs and line ends become spaces.
    static Segment FromCells(const QStringList& cells);

    // The rows the program adds, at full volume.
    // A movie file at `source` (a file URL).
    static Segment MovieFile(const QString& source, const QString& title);
    // An education video or a greeting (a marketing video without a QR code) of the service.
    static Segment ServiceVideo(Type type, const QString& slug, const QString& title);
    static Segment YouTube(const QString& videoId, const QString& title);
    // A marketing video with its QR code's placement and colours (its text is set later).
    static Segment Marketing(const QString& slug, const QString& title, const QRCells& qr);

    Type KindType() const { return mType; }
    bool HasKind() const { return !mCells.at(Kind).isEmpty(); }
    const QString& SourceText() const { return mCells.at(Source); }
    const QString& TitleText() const { return mCells.at(Title); }
    int VolumeLevel() const { return mVolume; }
    // The QR code read from its cells (only a marketing segment shows one).
    const QRCode& QR() const { return mQR; }

    QString Cell(int column) const { return mCells.value(column); }
    void SetCell(int column, const QString& text);
    const QStringList& Cells() const { return mCells; }
    // The cells joined by tabs, as one line of playlist text.
    QString Line() const { return mCells.join(QLatin1Char('\t')); }
    // The same row without its QR code (a copy gets no overlay: one is set up per segment).
    Segment WithoutQR() const;

    // Same text in every cell: what tells that a row changed after it was prepared.
    bool operator==(const Segment& other) const { return mCells == other.mCells; }

private:
    void Read();

    QStringList mCells;
    Type mType = Type::MovieFile;
    int mVolume = 0;
    QRCode mQR;
};
