/*
 * Keeps the playlist as an ordered list of Segment rows and serves them to Qt views as a flat
 * table of Segment::ColumnCount text columns, with rows only under the root. Playlist text comes
 * in through LoadPlaylistText, split at line feeds and then tabs, and goes out through
 * PlaylistText, which joins the rows back the same way. Each change of rows is wrapped in
 * QAbstractTableModel's begin/end notifications, so attached views and selection models follow it.
 * mLastAddedRow, set by AddSegment, is shifted by every insert, removal and move so it keeps
 * naming the same row, and is reset to -1 by loading, SetRows and DeleteAllRows.
 */
#include "playlist/PlaylistModel.h"

#include "base/OutsideText.h"

PlaylistModel::PlaylistModel(QObject* parent) : QAbstractTableModel(parent) {}

int PlaylistModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(mRows.size());
}

int PlaylistModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Segment::ColumnCount;
}

QVariant PlaylistModel::data(const QModelIndex& index, int role) const {
    // Editors and callers of EditRole get the whole cell; only the display role is shortened.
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
    // Only the root accepts drops, so a dragged row lands between rows, never onto one; rows carry
    // no ItemIsEditable, so cells are not edited in place.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
}

bool PlaylistModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                             const QModelIndex& destinationParent, int destinationChild) {
    if (sourceParent.isValid() || destinationParent.isValid() || count <= 0 || sourceRow < 0 ||
        sourceRow + count > mRows.size() || destinationChild < 0 || destinationChild > mRows.size())
        return false;
    // Landing in front of the block itself or just after it leaves the order unchanged: moving
    // rows 2 and 3 to 2, 3 or 4 is refused.
    if (destinationChild >= sourceRow && destinationChild <= sourceRow + count)
        return false; // no movement
    if (!beginMoveRows({}, sourceRow, sourceRow + count - 1, {}, destinationChild))
        return false;
    const QList<Segment> moving = mRows.mid(sourceRow, count);
    mRows.remove(sourceRow, count);
    // The destination counts rows before the removal: moving rows 1 and 2 to 5 in six rows inserts
    // them at 3 after the removal, still in front of the old row 5.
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
    // Each cell plus one separator (a tab or a line feed) bounds the final length, so the string
    // is allocated once.
    qsizetype size = 0;
    for (const Segment& row : mRows)
        for (const QString& cell : row.Cells())
            size += cell.size() + 1;
    out.reserve(size);
    for (qsizetype r = 0; r < mRows.size(); ++r) {
        if (r > 0)
            out += QLatin1Char('\n');
        out += mRows[r].Line();
    }
    return out;
}

void PlaylistModel::LoadPlaylistText(const QString& text) {
    QList<Segment> rows;
    // Splitting an empty string gives one empty line, which would load as a single empty row;
    // empty text loads no rows instead.
    if (!text.isEmpty()) {
        const QStringList lines = text.split(QLatin1Char('\n'));
        rows.reserve(lines.size());
        for (QString line : lines) {
            // The line's own CR (of CR LF) and any stray one: a cell never holds a line end,
            // which would come back as a line break once the playlist is stored and read again.
            line.remove(QLatin1Char('\r'));
            rows.append(Segment::FromCells(Cells(line)));
        }
    }
    beginResetModel();
    mRows = std::move(rows);
    mLastAddedRow = -1;
    endResetModel();
}

bool PlaylistModel::HasSegments() const {
    for (const Segment& row : mRows)
        if (row.HasKind())
            return true;
    return false;
}

void PlaylistModel::RemoveEmptyRows() {
    QList<Segment> kept;
    kept.reserve(mRows.size());
    int lastAdded = -1;
    for (qsizetype r = 0; r < mRows.size(); ++r) {
        if (!mRows[r].HasKind())
            continue;
        // The last-added row's new index is its place among the kept rows.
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
        // Going from the end keeps the indices still to be checked valid; RemoveRow shifts
        // mLastAddedRow itself.
        for (int r = int(mRows.size()) - 1; r >= 0; --r)
            if (!mRows[r].HasKind())
                RemoveRow(r);
        return;
    }
    beginResetModel();
    mRows = std::move(kept);
    mLastAddedRow = lastAdded;
    endResetModel();
}

int PlaylistModel::AddSegment(const Segment& segment) {
    InsertRow(int(mRows.size()), segment);
    // Set after the insert, since the append leaves any earlier last-added index unshifted.
    mLastAddedRow = int(mRows.size()) - 1;
    return mLastAddedRow;
}

QString PlaylistModel::Cell(int row, int column) const {
    if (row < 0 || row >= mRows.size() || column < 0 || column >= Segment::ColumnCount)
        return {};
    return mRows[row].Cell(column);
}

void PlaylistModel::SetCell(int row, int column, const QString& text) {
    if (row < 0 || row >= mRows.size() || column < 0 || column >= Segment::ColumnCount)
        return;
    // Comparing the cleaned text means a tab that would become a space, already stored as one,
    // counts as no change and emits no dataChanged.
    const QString cleaned = Segment::Clean(text);
    if (mRows[row].Cell(column) == cleaned)
        return;
    mRows[row].SetCell(column, cleaned);
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i);
}

const Segment& PlaylistModel::At(int row) const {
    // A static row lets an out-of-range index still return a reference.
    static const Segment empty;
    if (row < 0 || row >= mRows.size())
        return empty;
    return mRows[row];
}

void PlaylistModel::InsertRow(int position, const Segment& segment) {
    // An out-of-range position appends or prepends instead of failing.
    position = qBound(0, position, int(mRows.size()));
    beginInsertRows({}, position, position);
    mRows.insert(position, segment);
    // A last-added row at or after the insertion point moves down one, so it stays the same row.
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

void PlaylistModel::SetRows(const QList<Segment>& rows) {
    beginResetModel();
    mRows = rows;
    mLastAddedRow = -1;
    endResetModel();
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
    // A short line ends at its last tab: "0\tfile" gives two cells, and FromCells leaves the
    // remaining ten empty.
    while (cells.size() < Segment::ColumnCount) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'), from);
        if (tab < 0) {
            cells.append(line.mid(from).toString());
            break;
        }
        cells.append(line.mid(from, tab - from).toString());
        from = tab + 1;
    }
    return cells;
}
