#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include "playlist/Segment.h"

// The playlist: ordered segment rows. The list in the main window shows their twelve text cells as
// columns; the rest of the program reads a row as a Segment, or a cell by row and column.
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
    // Appends a row; returns its index.
    int AddSegment(const Segment& segment);
    // The same for a row given as the cells of its playlist text (Segment::FromCells).
    int AddSegment(const QStringList& cells) { return AddSegment(Segment::FromCells(cells)); }
    int LastAddedRow() const { return mLastAddedRow; }

    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString& text);
    QStringList Row(int row) const { return At(row).Cells(); }
    // The row at `row`; an empty one past either end.
    const Segment& At(int row) const;
    void InsertRow(int position, const Segment& segment);
    void InsertRow(int position, const QStringList& cells) {
        InsertRow(position, Segment::FromCells(cells));
    }
    void RemoveRow(int row);
    void DeleteAllRows();
    // Every row at once, as a whole playlist is swapped (loading one, taking that back).
    const QList<Segment>& Rows() const { return mRows; }
    void SetRows(const QList<Segment>& rows);
    int RowCount() const { return int(mRows.size()); }

private:
    // The cells of one line of playlist text (without its line end).
    static QStringList Cells(QStringView line);

    QList<Segment> mRows;
    int mLastAddedRow = -1;
};
