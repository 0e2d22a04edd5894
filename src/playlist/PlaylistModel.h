#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// The columns of a segment row.
namespace Segment {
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
namespace KindText {
inline constexpr const char* MovieFile = "0";
inline constexpr const char* Education = "1";
inline constexpr const char* YouTube = "2";
inline constexpr const char* Marketing = "3";
} // namespace KindText

// What a segment is, for everything that acts on it (players, downloads, previews).
enum class Type { Unknown, MovieFile, Education, YouTube, Marketing };
// The Kind cell read as a number (so "" and "abc" are a movie file, as any number cell reads 0);
// a number other than 0 to 3 is Unknown.
Type TypeOf(const QString& kindCell);
// Education videos and marketing videos (greetings among them) come from the service.
inline bool IsServiceVideo(Type type) {
    return type == Type::Education || type == Type::Marketing;
}

// The number at the start of a cell ("12.5px" -> 12.5, "abc" -> 0).
double Number(const QString& cell);
// The same, cut toward zero.
int Integer(const QString& cell);
// A cell as it may be stored: tabs and line ends would break the row, so each becomes a space.
QString Clean(const QString& cell);
// Every line end (CR LF, lone CR, LF) as one LF.
QString NormalizeLineEnds(const QString& text);
} // namespace Segment

// The playlist: ordered segment rows of twelve text cells each. The list in the main window shows
// it; every other part reads and writes rows by row and column.
class PlaylistModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PlaylistModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                  const QModelIndex& destinationParent, int destinationChild) override;

    // The rows as playlist text: cells joined by tabs, rows by line feeds, no final line end.
    QString PlaylistText() const;
    // Replaces every row by the rows of `text` (split at LF, then at tabs). A CR before an LF is
    // part of the line end. Fields past the twelfth are dropped.
    void LoadPlaylistText(const QString& text);
    // Drops every row whose Kind is empty, keeping the order of the rest.
    void RemoveEmptyRows();
    // Some row has a Kind: loading these rows (which drops the empty ones) leaves a playlist.
    bool HasSegments() const;
    // Appends a row filled from column 0 with `fields` (5 or 11 of them); returns its index.
    int AddSegment(const QStringList& fields);
    int LastAddedRow() const { return mLastAddedRow; }

    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString& text);
    QStringList Row(int row) const;
    void InsertRow(int position, const QStringList& cells);
    void RemoveRow(int row);
    void DeleteAllRows();
    int RowCount() const { return int(mRows.size()); }

private:
    static QStringList Normalised(const QStringList& cells);
    // The cells of one line of playlist text (without its line end).
    static QStringList Cells(QStringView line);

    QList<QStringList> mRows;
    int mLastAddedRow = -1;
};
