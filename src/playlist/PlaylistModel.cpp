#include "playlist/PlaylistModel.h"

#include "base/OutsideText.h"

namespace Segment {

double Number(const QString& cell) {
    // Like a BASIC Val(): leading blanks, an optional sign, digits and one decimal point.
    const QString s = cell.trimmed();
    int i = 0;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
        ++i;
    const int digitsStart = i;
    bool dot = false;
    while (i < s.size() && (s[i].isDigit() || (!dot && s[i] == QLatin1Char('.')))) {
        if (s[i] == QLatin1Char('.'))
            dot = true;
        ++i;
    }
    if (i == digitsStart)
        return 0;
    bool ok = false;
    const double value = s.left(i).toDouble(&ok);
    return ok ? value : 0;
}

int Integer(const QString& cell) {
    const double value = Number(cell);
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return int(value);
}

QString Clean(const QString& cell) {
    QString out = cell;
    for (QChar& c : out)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return out;
}

QString NormalizeLineEnds(const QString& text) {
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

Type TypeOf(const QString& kindCell) {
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

} // namespace Segment

PlaylistModel::PlaylistModel(QObject* parent) : QAbstractTableModel(parent) {}

int PlaylistModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(mRows.size());
}

int PlaylistModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Segment::ColumnCount;
}

QVariant PlaylistModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // A cell read from a file or the service may be megabytes long: views get its start.
    if (role == Qt::DisplayRole)
        return OutsideText::Cut(Cell(index.row(), index.column()), OutsideText::ShownLength);
    return Cell(index.row(), index.column());
}

bool PlaylistModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    SetCell(index.row(), index.column(), value.toString());
    return true;
}

Qt::ItemFlags PlaylistModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
}

bool PlaylistModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                             const QModelIndex& destinationParent, int destinationChild) {
    if (sourceParent.isValid() || destinationParent.isValid() || count <= 0 || sourceRow < 0 ||
        sourceRow + count > mRows.size() || destinationChild < 0 || destinationChild > mRows.size())
        return false;
    if (destinationChild >= sourceRow && destinationChild <= sourceRow + count)
        return false; // no movement
    if (!beginMoveRows({}, sourceRow, sourceRow + count - 1, {}, destinationChild))
        return false;
    const QList<QStringList> moving = mRows.mid(sourceRow, count);
    mRows.remove(sourceRow, count);
    const int insertAt = destinationChild > sourceRow ? destinationChild - count : destinationChild;
    for (int i = 0; i < count; ++i)
        mRows.insert(insertAt + i, moving[i]);
    // The last-added row is the same row after the move, wherever it went.
    if (mLastAddedRow >= sourceRow && mLastAddedRow < sourceRow + count)
        mLastAddedRow = insertAt + (mLastAddedRow - sourceRow);
    else if (destinationChild > sourceRow && mLastAddedRow >= sourceRow + count &&
             mLastAddedRow < destinationChild)
        mLastAddedRow -= count;
    else if (destinationChild < sourceRow && mLastAddedRow >= destinationChild &&
             mLastAddedRow < sourceRow)
        mLastAddedRow += count;
    endMoveRows();
    return true;
}

QString PlaylistModel::PlaylistText() const {
    QString out;
    qsizetype size = 0;
    for (const QStringList& row : mRows)
        for (const QString& cell : row)
            size += cell.size() + 1;
    out.reserve(size);
    for (qsizetype r = 0; r < mRows.size(); ++r) {
        if (r > 0)
            out += QLatin1Char('\n');
        out += mRows[r].join(QLatin1Char('\t'));
    }
    return out;
}

void PlaylistModel::LoadPlaylistText(const QString& text) {
    QList<QStringList> rows;
    if (!text.isEmpty()) {
        const QStringList lines = text.split(QLatin1Char('\n'));
        rows.reserve(lines.size());
        for (QString line : lines) {
            // The line's own CR (of CR LF) and any stray one: a cell never holds a line end,
            // which would come back as a line break once the playlist is stored and read again.
            line.remove(QLatin1Char('\r'));
            rows.append(Cells(line));
        }
    }
    beginResetModel();
    mRows = std::move(rows);
    mLastAddedRow = -1;
    endResetModel();
}

bool PlaylistModel::HasSegments() const {
    for (const QStringList& row : mRows)
        if (!row.at(Segment::Kind).isEmpty())
            return true;
    return false;
}

void PlaylistModel::RemoveEmptyRows() {
    QList<QStringList> kept;
    kept.reserve(mRows.size());
    int lastAdded = -1;
    for (qsizetype r = 0; r < mRows.size(); ++r) {
        if (mRows[r].at(Segment::Kind).isEmpty())
            continue;
        if (r == mLastAddedRow)
            lastAdded = int(kept.size());
        kept.append(mRows[r]);
    }
    const qsizetype removed = mRows.size() - kept.size();
    if (removed == 0)
        return;
    // A few rows go one by one (views keep their selection); many go in one reset, since
    // removing rows singly from a long list costs time in proportion to its square.
    if (removed <= 16) {
        for (int r = int(mRows.size()) - 1; r >= 0; --r)
            if (mRows[r].at(Segment::Kind).isEmpty())
                RemoveRow(r);
        return;
    }
    beginResetModel();
    mRows = std::move(kept);
    mLastAddedRow = lastAdded;
    endResetModel();
}

int PlaylistModel::AddSegment(const QStringList& fields) {
    QStringList cells;
    for (const QString& f : fields)
        cells << Segment::Clean(f);
    InsertRow(int(mRows.size()), cells);
    mLastAddedRow = int(mRows.size()) - 1;
    return mLastAddedRow;
}

QString PlaylistModel::Cell(int row, int column) const {
    if (row < 0 || row >= mRows.size() || column < 0 || column >= Segment::ColumnCount)
        return {};
    return mRows[row].at(column);
}

void PlaylistModel::SetCell(int row, int column, const QString& text) {
    if (row < 0 || row >= mRows.size() || column < 0 || column >= Segment::ColumnCount)
        return;
    const QString cleaned = Segment::Clean(text);
    if (mRows[row][column] == cleaned)
        return;
    mRows[row][column] = cleaned;
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i);
}

QStringList PlaylistModel::Row(int row) const {
    if (row < 0 || row >= mRows.size())
        return Normalised({});
    return mRows[row];
}

void PlaylistModel::InsertRow(int position, const QStringList& cells) {
    position = qBound(0, position, int(mRows.size()));
    QStringList clean;
    for (const QString& c : cells)
        clean << Segment::Clean(c);
    beginInsertRows({}, position, position);
    mRows.insert(position, Normalised(clean));
    if (mLastAddedRow >= position)
        ++mLastAddedRow;
    endInsertRows();
}

void PlaylistModel::RemoveRow(int row) {
    if (row < 0 || row >= mRows.size())
        return;
    beginRemoveRows({}, row, row);
    mRows.remove(row);
    endRemoveRows();
    if (mLastAddedRow == row)
        mLastAddedRow = -1;
    else if (mLastAddedRow > row)
        --mLastAddedRow;
}

void PlaylistModel::DeleteAllRows() {
    beginResetModel();
    mRows.clear();
    mLastAddedRow = -1;
    endResetModel();
}

QStringList PlaylistModel::Cells(QStringView line) {
    // Only the first twelve tab-separated cells are kept; the rest of the line, however many
    // tabs it holds, is never split.
    QStringList cells;
    cells.reserve(Segment::ColumnCount);
    qsizetype from = 0;
    while (cells.size() < Segment::ColumnCount) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'), from);
        if (tab < 0) {
            cells.append(line.mid(from).toString());
            break;
        }
        cells.append(line.mid(from, tab - from).toString());
        from = tab + 1;
    }
    return Normalised(cells);
}

QStringList PlaylistModel::Normalised(const QStringList& cells) {
    QStringList out = cells.mid(0, Segment::ColumnCount);
    while (out.size() < Segment::ColumnCount)
        out.append(QString());
    return out;
}
