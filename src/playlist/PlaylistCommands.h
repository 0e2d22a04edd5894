#pragma once

#include "playlist/Segment.h"

#include <QList>
#include <QString>
#include <QUndoCommand>
#include <functional>

class PlaylistDocument;
class PlaylistModel;

// The undoable changes of the playlist, one command per thing the user did. Each step, done or
// undone, leaves a sensible selection and stores the playlist once, as the change itself does.
// Rows are read when a step runs, not when the command was made: a volume or QR text set on a
// row after it was added survives undoing and redoing the add.
class PlaylistCommand : public QUndoCommand {
protected:
    PlaylistCommand(PlaylistDocument& document, const QString& text);

    PlaylistModel& Rows() const;
    // Runs `change` without storing per row, then selects `select` (rows that exist) and stores.
    void Change(const std::function<void()>& change, const QList<int>& select);

    PlaylistDocument& mDocument;
    // The selection when the user made the change, given back when it is undone.
    const QList<int> mSelectedBefore;
};

// Rows put in at ascending positions (each its index once all are in) or taken out of them:
// add, duplicate and a file drop put in, delete takes out.
class RowSetCommand : public PlaylistCommand {
public:
    enum class Direction { PutIn, TakeOut };
    RowSetCommand(PlaylistDocument& document, const QString& text, Direction direction,
                  QList<int> positions, QList<Segment> segments = {});

    void redo() override;
    void undo() override;

private:
    void Put();
    void Take(const QList<int>& select);

    const Direction mDirection;
    const QList<int> mPositions;
    QList<Segment> mSegments;
};

// Rows moved to stand in a new order (a drag in the list).
class MoveRowsCommand : public PlaylistCommand {
public:
    // `order`: the old index of each row, in the new order; `selectAfter`: the moved rows there.
    MoveRowsCommand(PlaylistDocument& document, QList<int> order, QList<int> selectAfter);

    void redo() override;
    void undo() override;

private:
    void Arrange(const QList<int>& order, const QList<int>& select);

    const QList<int> mOrder;
    QList<int> mInverse;
    const QList<int> mSelectAfter;
};

// Every row replaced at once: a premade or cloud playlist, an import, a document handed over.
class ReplaceRowsCommand : public PlaylistCommand {
public:
    ReplaceRowsCommand(PlaylistDocument& document, const QString& text, QList<Segment> rows);

    void redo() override;
    void undo() override;

private:
    void Swap();

    QList<Segment> mOther; // the rows that are not shown now
};

// One cell of one row changed after the row was made (a marketing row's QR link edited).
class SetCellCommand : public PlaylistCommand {
public:
    SetCellCommand(PlaylistDocument& document, const QString& text, int row, int column,
                   QString value);

    void redo() override;
    void undo() override;

private:
    void Swap(const QList<int>& select);

    const int mRow;
    const int mColumn;
    QString mOther; // the value that is not in the cell now
};
