#pragma once

#include <QList>
#include <QTableView>
#include <QUrl>

class MovieFileIntake;
class PlaylistDocument;
class QMenu;
class QTimer;

// The playlist list of the main window: a view of the playlist document that paints kind icons
// and row numbers, reorders rows by dragging, deletes, duplicates and takes dropped movie files.
class SegmentsList : public QTableView {
    Q_OBJECT
public:
    // The drag format of rows moved inside the list.
    static constexpr const char* RowsMimeType = "application/x-reelmont-segment-rows";
    static constexpr int AllowReorderDelay = 333;
    // What the empty list says, so that a first-time user knows where to start.
    static constexpr const char* EmptyText =
        "Add videos with the buttons on the left, or drop movie files here";

    explicit SegmentsList(PlaylistDocument* document, QWidget* parent = nullptr);
    PlaylistDocument* Document() const { return mDocument; }

    bool ReorderingAllowed() const { return dragEnabled(); }
    // The empty list's words are drawn now.
    bool ShowsEmptyText() const { return model() && model()->rowCount() == 0; }

    // Deletes the selected rows, asking first when there are several.
    void DeleteSelectedRows();
    // "Duplicate", "Delete" and "Edit QR Link..." (for a marketing row whose code is a link).
    QMenu* ConstructContextualMenu(QWidget* parent);
    void ContextualMenuAction(const QString& text);
    // Appends a movie file segment for each dropped file that plays, once all are checked;
    // the others are named in an alert.
    void DropObject(const QList<QUrl>& urls);
    // Where dropped and chosen movie files are checked on their way in.
    MovieFileIntake* Intake() const { return mIntake; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool AcceptsDrag(const QMimeData* mime) const;
    bool SelectedRowHasQRLink() const;
    QByteArray DragToken() const;

    PlaylistDocument* mDocument;
    QTimer* mAllowReorderTimer;
    MovieFileIntake* mIntake;
};
