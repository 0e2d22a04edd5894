#pragma once

#include "playlist/PlaylistEditing.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <functional>

class PlaylistModel;
class Prefs;
class QItemSelectionModel;
class QTimer;
class QUndoStack;
class QWidget;

// The playlist being edited: its rows and which of them are selected, kept in the preferences
// on every change of selection; the undo history of its changes; import and export; documents
// handed to the program; and what the disk says about the movie files. Views show it and choosers
// change it through PlaylistEditing; the window that holds it lends its dialogs and alerts a
// parent.
class PlaylistDocument : public QObject, public PlaylistEditing {
    Q_OBJECT
public:
    // Opens with the playlist kept in `prefs`, which outlives the document. `window` parents the
    // document and its dialogs and alerts.
    explicit PlaylistDocument(Prefs& prefs, QWidget* window = nullptr);

    PlaylistModel* Playlist() const { return mPlaylist; }
    QItemSelectionModel* Selection() const { return mSelection; }
    // Every change of the rows below goes through it, so each can be undone.
    QUndoStack* UndoStack() const { return mUndoStack; }

    // The selected row (the first one when several are selected), or -1.
    int SelectedRow() const;
    QList<int> SelectedRows() const;
    // Selects only `row`; -1 selects none.
    void SelectRow(int row);
    void SelectNone() { SelectRow(-1); }
    // Selects the row added last (after AddSegment).
    void SelectLastAdded();

    // What the choosers and the cloud playlist manager use.
    int AppendSegment(const Segment& segment) override;
    void ReplacePlaylist(const QString& text) override;
    QString PlaylistText() const override;
    int RowCount() const override;
    void SetSelectedCell(int column, const QString& text) override;
    QString SelectedCell(int column) const override;
    void EditSelectedCell(int column, const QString& text, const QString& what) override;

    // Removes the selected rows and stores the playlist once.
    void RemoveSelectedRows();
    // Puts a copy of the selected row below it and selects the copy.
    void DuplicateSelectedRow();
    // Appends a movie file segment for the file at `path` and selects it.
    void AddMovieFile(const QString& path) { AddMovieFiles({path}); }
    // The same for several files, as one change; the last one is selected.
    void AddMovieFiles(const QStringList& paths);
    // Moves the selected rows, in their order, in front of `destination` (a row index before the
    // move; the row count puts them at the end) and keeps them selected.
    void MoveSelectedRowsTo(int destination);

    // Writes the playlist to the preferences.
    void Store();

    // The File menu's import and export, each through a file dialog.
    void ImportPlaylist();
    void ExportPlaylist();
    // Replaces the rows by those of a document handed to the program. A document that cannot be
    // read changes nothing; false when it exists all the same, so the user is told.
    bool OpenHandedOver(const QString& path);

    // Whether a movie file is known to be missing, from the last look at the disk. Painting
    // asks this and never the disk itself: a hung network mount would freeze every repaint.
    bool IsKnownMissing(const QString& source) const { return mMissing.contains(source); }
    // Looks at the movie files again, off the user-interface thread; MissingFilesChanged follows
    // when the answer changed. Runs every few seconds, when a view's window is activated and
    // when rows change.
    void RefreshMissingFiles();

signals:
    // After the selection changed and the playlist was stored.
    void SelectionChanged(int selectedRow);
    void MissingFilesChanged();

private:
    friend class PlaylistCommand;

    void SelectionChange();
    // Runs `change` without a store per row, selects `select` (the rows that exist), then stores.
    void ChangeQuietly(const std::function<void()>& change, const QList<int>& select);
    // Every row replaced by `text`'s rows less the empty ones, as one change named `name`.
    void Replace(const QString& name, const QString& text);

    Prefs& mPrefs;
    QPointer<QWidget> mWindow;
    PlaylistModel* mPlaylist;
    QItemSelectionModel* mSelection;
    QUndoStack* mUndoStack;
    QTimer* mMissingFilesTimer;
    QSet<QString> mMissing;
    bool mCheckingFiles = false;
    bool mCheckAgain = false;
    bool mQuiet = false;
};
