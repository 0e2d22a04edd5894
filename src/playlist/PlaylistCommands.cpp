/*
 * Undo commands for the playlist, built on PlaylistDocument. Each redo and undo passes its edit to
 * Change, which hands it to the document's ChangeQuietly: the rows change with selection handling
 * held back, then the given selection is set and the playlist stored. RowSetCommand puts in or
 * takes out rows at listed positions. MoveRowsCommand applies a permutation or its inverse. The
 * replace and cell commands swap what is shown with what they hold, so one method serves both
 * directions.
 */
#include "playlist/PlaylistCommands.h"

#include "playlist/PlaylistDocument.h"
#include "playlist/PlaylistModel.h"

#include <utility>

// The selection is read here, before the push runs redo, so undo can give back what the user saw.
PlaylistCommand::PlaylistCommand(PlaylistDocument& document, const QString& text)
    : QUndoCommand(text), mDocument(document), mSelectedBefore(document.SelectedRows()) {}

PlaylistModel& PlaylistCommand::Rows() const {
    return *mDocument.Playlist();
}

void PlaylistCommand::Change(const std::function<void()>& change, const QList<int>& select) {
    mDocument.ChangeQuietly(change, select);
}

RowSetCommand::RowSetCommand(PlaylistDocument& document, const QString& text, Direction direction,
                             QList<int> positions, QList<Segment> segments)
    : PlaylistCommand(document, text), mDirection(direction), mPositions(std::move(positions)),
      mSegments(std::move(segments)) {}

void RowSetCommand::redo() {
    if (mDirection == Direction::PutIn)
        Put();
    else
        Take({});
}

void RowSetCommand::undo() {
    if (mDirection == Direction::PutIn)
        Take(mSelectedBefore);
    else
        Put();
}

void RowSetCommand::Put() {
    // An add selects the row added last; a delete taken back selects every row it brings back.
    const QList<int> select =
        mDirection == Direction::PutIn ? QList<int>{mPositions.last()} : mPositions;
    Change(
        [this] {
            // Positions ascend, so inserting in list order lands each segment at its final index:
            // with {2,5}, the first goes in at 2 and the second at 5, after the first has shifted
            // the rows below it.
            for (qsizetype i = 0; i < mPositions.size(); ++i)
                Rows().InsertRow(mPositions[i], mSegments.value(i));
        },
        select);
}

void RowSetCommand::Take(const QList<int>& select) {
    Change(
        [this] {
            mSegments.clear();
            for (int row : mPositions)
                mSegments << Rows().At(row);
            // Removes from the highest position down, so the lower positions still name the same
            // rows: with {2,5}, row 5 goes first and row 2 stays where it was.
            for (qsizetype i = mPositions.size() - 1; i >= 0; --i)
                Rows().RemoveRow(mPositions[i]);
        },
        select);
}

MoveRowsCommand::MoveRowsCommand(PlaylistDocument& document, QList<int> order,
                                 QList<int> selectAfter)
    : PlaylistCommand(document, QStringLiteral("Move")), mOrder(std::move(order)),
      mInverse(mOrder.size()), mSelectAfter(std::move(selectAfter)) {
    // The inverse maps each old index to where that row now stands: order {2,0,1} gives inverse
    // {1,2,0}, the order undo must arrange.
    for (qsizetype i = 0; i < mOrder.size(); ++i)
        mInverse[mOrder[i]] = int(i);
}

void MoveRowsCommand::redo() {
    Arrange(mOrder, mSelectAfter);
}

void MoveRowsCommand::undo() {
    Arrange(mInverse, mSelectedBefore);
}

void MoveRowsCommand::Arrange(const QList<int>& order, const QList<int>& select) {
    Change(
        [this, &order] {
            // Single-row moves from the top until the rows stand in `order`: the views keep
            // their place, which a reset would lose.
            QList<int> now(order.size());
            for (qsizetype i = 0; i < now.size(); ++i)
                now[i] = int(i);
            // now[k] is the original index of the row at k; slots before i are settled, so
            // order[i] is found at or after i and moved up. Example: for order {2,0,1} at i=0, row
            // 2 moves from 2 to 0 and now becomes {2,0,1}, so nothing else moves.
            for (int i = 0; i < int(order.size()); ++i) {
                if (now[i] == order[i])
                    continue;
                const int from = int(now.indexOf(order[i], i));
                Rows().moveRows({}, from, 1, {}, i);
                now.move(from, i);
            }
        },
        select);
}

ReplaceRowsCommand::ReplaceRowsCommand(PlaylistDocument& document, const QString& text,
                                       QList<Segment> rows)
    : PlaylistCommand(document, text), mOther(std::move(rows)) {}

// Redo leaves no row selected; undo gives back the selection from before.
void ReplaceRowsCommand::redo() {
    Change([this] { Swap(); }, {});
}

void ReplaceRowsCommand::undo() {
    Change([this] { Swap(); }, mSelectedBefore);
}

void ReplaceRowsCommand::Swap() {
    // Each run shows the stored rows and keeps the ones it replaced, so a second run restores the
    // first.
    const QList<Segment> shown = Rows().Rows();
    Rows().SetRows(mOther);
    mOther = shown;
}

SetCellCommand::SetCellCommand(PlaylistDocument& document, const QString& text, int row, int column,
                               QString value)
    : PlaylistCommand(document, text), mRow(row), mColumn(column), mOther(std::move(value)) {}

// Redo selects the edited row.
void SetCellCommand::redo() {
    Swap({mRow});
}

void SetCellCommand::undo() {
    Swap(mSelectedBefore);
}

void SetCellCommand::Swap(const QList<int>& select) {
    Change(
        [this] {
            const QString shown = Rows().Cell(mRow, mColumn);
            Rows().SetCell(mRow, mColumn, mOther);
            mOther = shown;
        },
        select);
}
