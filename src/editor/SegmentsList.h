#pragma once

#include "playlist/PlaylistEditing.h"

#include <QList>
#include <QSet>
#include <QTableView>
#include <QUrl>

class PlaylistModel;
class QMenu;
class QTimer;

// The playlist list of the main window: a view over the segment rows that paints kind icons and
// row numbers, reorders rows by dragging, deletes, duplicates and takes dropped movie files.
class SegmentsList : public QTableView, public PlaylistEditing {
    Q_OBJECT
public:
    // The drag format of rows moved inside the list.
    static constexpr const char* RowsMimeType = "application/x-reelmont-segment-rows";
    static constexpr int AllowReorderDelay = 333;

    explicit SegmentsList(QWidget* parent = nullptr);
    PlaylistModel* Playlist() const { return mPlaylist; }

    // The selected row (the first one when several are selected), or -1.
    int SelectedRow() const;
    QList<int> SelectedRows() const;
    // Selects only `row`; -1 selects none.
    void SelectRow(int row);
    void SelectNone() { SelectRow(-1); }
    // Selects the row added last (after AddSegment).
    void SelectLastAdded();

    // What the choosers and the cloud playlist manager use.
    int AppendSegment(const QStringList& fields) override;
    void ReplacePlaylist(const QString& text) override;
    QString PlaylistText() const override;
    int RowCount() const override;
    void SetSelectedCell(int column, const QString& text) override;

    bool ReorderingAllowed() const { return dragEnabled(); }

    // Deletes the selected rows, asking first when there are several.
    void DeleteSelectedRows();
    QMenu* ConstructContextualMenu(QWidget* parent);
    void ContextualMenuAction(const QString& text);
    // Appends a movie file segment for each dropped movie file.
    void DropObject(const QList<QUrl>& urls);
    // Moves the selected rows, in their order, in front of `destination` (a row index before the
    // move; the row count puts them at the end) and keeps them selected.
    void MoveSelectedRowsTo(int destination);

signals:
    // After the selection changed and the playlist was stored.
    void SelectionChanged(int selectedRow);

public:
    // Whether a movie file is known to be missing, from the last look at the disk. Painting
    // asks this and never the disk itself: a hung network mount would freeze every repaint.
    bool IsKnownMissing(const QString& source) const { return mMissing.contains(source); }
    // Looks at the movie files again, off the user-interface thread; the list repaints when
    // the answer changed. Runs every few seconds, when the window is activated and when rows
    // change.
    void RefreshMissingFiles();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void SegmentsList_Open();
    void SegmentsList_Change();
    bool acceptsDrag(const QMimeData* mime) const;
    QByteArray dragToken() const;

    PlaylistModel* mPlaylist;
    QTimer* mAllowReorderTimer;
    QTimer* mMissingFilesTimer;
    QSet<QString> mMissing;
    bool mCheckingFiles = false;
    bool mCheckAgain = false;
    bool mQuiet = false;
};
