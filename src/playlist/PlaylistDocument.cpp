/*
 * Owns the playlist rows, their selection and the undo history, and keeps the rows stored in the
 * preferences. Edits go onto the undo stack as commands whose steps run through ChangeQuietly,
 * which holds back SelectionChange until rows and selection are set, then stores once and
 * announces the selected row. A timer and every row change ask RefreshMissingFiles to test movie
 * files on a pool thread, one check at a time. Import and handed-over documents replace every row
 * as one undoable step.
 */
#include "playlist/PlaylistDocument.h"

#include "base/FileTypes.h"
#include "base/Prefs.h"
#include "base/SystemLog.h"
#include "base/UserPaths.h"
#include "playlist/MovieFiles.h"
#include "playlist/PlaylistCommands.h"
#include "playlist/PlaylistFiles.h"
#include "playlist/PlaylistModel.h"
#include "widgets/FileDialog.h"
#include "widgets/MessageBox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QThreadPool>
#include <QTimer>
#include <QUndoStack>
#include <QWidget>
#include <algorithm>

PlaylistDocument::PlaylistDocument(Prefs& prefs, QWidget* window)
    : QObject(window), mPrefs(prefs), mWindow(window), mPlaylist(new PlaylistModel(this)),
      mSelection(new QItemSelectionModel(mPlaylist, this)), mUndoStack(new QUndoStack(this)),
      mMissingFilesTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("PlaylistDocument"));
    // Months of running: the oldest steps go, each may hold a whole playlist.
    mUndoStack->setUndoLimit(100);

    mMissingFilesTimer->setObjectName(QStringLiteral("MissingFilesTimer"));
    // Every 3 s the files are tested again even when no row changed, since a file on disk can come
    // or go by itself.
    mMissingFilesTimer->setInterval(3000);
    connect(mMissingFilesTimer, &QTimer::timeout, this, &PlaylistDocument::RefreshMissingFiles);
    mMissingFilesTimer->start();
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(mPlaylist, signal, this, &PlaylistDocument::RefreshMissingFiles);
    connect(mPlaylist, &QAbstractItemModel::modelReset, this,
            &PlaylistDocument::RefreshMissingFiles);
    connect(mPlaylist, &QAbstractItemModel::dataChanged, this,
            &PlaylistDocument::RefreshMissingFiles);

    connect(mSelection, &QItemSelectionModel::selectionChanged, this,
            &PlaylistDocument::SelectionChange);
    // Replacing every row drops the selection without a selection signal.
    connect(mPlaylist, &QAbstractItemModel::modelReset, this, &PlaylistDocument::SelectionChange);

    // A waiting document replaces these rows once it has been read; one that cannot be read
    // leaves them.
    if (!mPrefs.HasValue(PrefKey::Playlist))
        return;
    // The rows last written by Store are read back at start.
    mPlaylist->LoadPlaylistText(mPrefs.Get(PrefKey::Playlist).toString());
    SelectNone();
}

// Only one check is out at a time: a call meanwhile just sets mCheckAgain, and the answer's
// handler then starts one more pass.
void PlaylistDocument::RefreshMissingFiles() {
    if (mCheckingFiles) {
        mCheckAgain = true; // rows changed meanwhile: look again once this answer is in
        return;
    }
    // The sources are copied on this thread, so the pool task reads no model.
    QStringList sources;
    for (int row = 0; row < mPlaylist->RowCount(); ++row)
        if (mPlaylist->Cell(row, Segment::Kind) == QLatin1String(Segment::KindText::MovieFile))
            sources << mPlaylist->At(row).SourceText();
    // With no movie file rows there is nothing to test; the set is emptied and the change
    // announced only when it held something.
    if (sources.isEmpty()) {
        if (!mMissing.isEmpty()) {
            mMissing.clear();
            emit MissingFilesChanged();
        }
        return;
    }
    mCheckingFiles = true;
    const QPointer<PlaylistDocument> document(this);
    // The file system calls run on the global pool, off the user-interface thread.
    QThreadPool::globalInstance()->start([document, sources] {
        QSet<QString> missing;
        for (const QString& source : sources)
            if (MovieFiles::IsMissing(source))
                missing.insert(source);
        // Back on the user-interface thread; the document may be gone by then.
        QMetaObject::invokeMethod(
            qApp,
            [document, missing] {
                if (!document)
                    return;
                document->mCheckingFiles = false;
                // MissingFilesChanged fires only when the set differs from the last answer, so the
                // timer alone raises no signal while nothing changes on disk.
                if (document->mMissing != missing) {
                    document->mMissing = missing;
                    emit document->MissingFilesChanged();
                }
                // mCheckingFiles is already cleared, so this call starts a new check instead of
                // only marking one.
                if (document->mCheckAgain) {
                    document->mCheckAgain = false;
                    document->RefreshMissingFiles();
                }
            },
            Qt::QueuedConnection);
    });
}

// Skipped while ChangeQuietly runs; that method calls it once at the end, so a command stores the
// playlist once, however many rows it touched.
void PlaylistDocument::SelectionChange() {
    if (mQuiet)
        return;
    Store();
    emit SelectionChanged(SelectedRow());
}

void PlaylistDocument::Store() {
    mPrefs.Set(PrefKey::Playlist, mPlaylist->PlaylistText());
}

int PlaylistDocument::SelectedRow() const {
    const QList<int> rows = SelectedRows();
    return rows.isEmpty() ? -1 : rows.first();
}

// Sorted ascending: SelectedRow takes the lowest, and RowSetCommand needs its positions in this
// order.
QList<int> PlaylistDocument::SelectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : mSelection->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// An out-of-range row, -1 included, means no selection. Clearing an empty selection gives no
// selection signal, so the handler is called directly to store and announce -1.
void PlaylistDocument::SelectRow(int row) {
    if (row < 0 || row >= mPlaylist->RowCount()) {
        if (mSelection->hasSelection())
            mSelection->clearSelection();
        else
            SelectionChange(); // the handler runs for "none" as well
        return;
    }
    // The views scroll to the current row.
    mSelection->setCurrentIndex(mPlaylist->index(row, Segment::Title),
                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void PlaylistDocument::SelectLastAdded() {
    SelectRow(mPlaylist->LastAddedRow());
}

// The new row's index is the row count before the push; pushing runs redo at once, which inserts
// the row there and selects it.
int PlaylistDocument::AppendSegment(const Segment& segment) {
    const int row = mPlaylist->RowCount();
    mUndoStack->push(new RowSetCommand(*this, QStringLiteral("Add"),
                                       RowSetCommand::Direction::PutIn, {row}, {segment}));
    return row;
}

void PlaylistDocument::ReplacePlaylist(const QString& text) {
    Replace(QStringLiteral("Load Playlist"), text);
}

// The text is parsed into a scratch model and its empty rows removed there, so the command holds
// only the cleaned rows.
void PlaylistDocument::Replace(const QString& name, const QString& text) {
    PlaylistModel rows;
    rows.LoadPlaylistText(text);
    rows.RemoveEmptyRows();
    mUndoStack->push(new ReplaceRowsCommand(*this, name, rows.Rows()));
}

// Rows outside 0..RowCount-1 are skipped, and the first valid one becomes current: selecting {3,9}
// on 5 rows selects only row 3. The whole selection is then replaced, and cleared when no row is
// valid. One store and one SelectionChanged follow, after mQuiet is lifted.
void PlaylistDocument::ChangeQuietly(const std::function<void()>& change,
                                     const QList<int>& select) {
    mQuiet = true;
    change();
    QItemSelection selection;
    int current = -1;
    for (int row : select) {
        if (row < 0 || row >= mPlaylist->RowCount())
            continue;
        selection.select(mPlaylist->index(row, 0), mPlaylist->index(row, Segment::ColumnCount - 1));
        if (current < 0)
            current = row;
    }
    if (current >= 0) // the views scroll to the current row
        mSelection->setCurrentIndex(mPlaylist->index(current, Segment::Title),
                                    QItemSelectionModel::NoUpdate);
    mSelection->select(selection, QItemSelectionModel::ClearAndSelect);
    mQuiet = false;
    SelectionChange();
}

QString PlaylistDocument::PlaylistText() const {
    return mPlaylist->PlaylistText();
}

int PlaylistDocument::RowCount() const {
    return mPlaylist->RowCount();
}

// Writes the cell directly, outside the undo history; with no selected row it does nothing.
void PlaylistDocument::SetSelectedCell(int column, const QString& text) {
    const int row = SelectedRow();
    if (row >= 0)
        mPlaylist->SetCell(row, column, text);
}

QString PlaylistDocument::SelectedCell(int column) const {
    const int row = SelectedRow();
    return row >= 0 ? mPlaylist->Cell(row, column) : QString();
}

// A command is pushed only when the text differs, so an edit that changes nothing leaves no undo
// step.
void PlaylistDocument::EditSelectedCell(int column, const QString& text, const QString& what) {
    const int row = SelectedRow();
    if (row < 0 || mPlaylist->Cell(row, column) == text)
        return;
    mUndoStack->push(new SetCellCommand(*this, what, row, column, text));
}

void PlaylistDocument::RemoveSelectedRows() {
    const QList<int> rows = SelectedRows();
    // With nothing selected there is no step, but the empty selection is announced again as -1.
    if (rows.isEmpty()) {
        SelectionChange();
        return;
    }
    mUndoStack->push(new RowSetCommand(*this, QStringLiteral("Delete"),
                                       RowSetCommand::Direction::TakeOut, rows));
}

void PlaylistDocument::DuplicateSelectedRow() {
    const int row = SelectedRow();
    // The copy goes just below the original, and as the added row it becomes selected.
    if (row < 0)
        return;
    // The copy leaves the QR columns empty: an overlay is set up for one segment only.
    mUndoStack->push(new RowSetCommand(*this, QStringLiteral("Duplicate"),
                                       RowSetCommand::Direction::PutIn, {row + 1},
                                       {mPlaylist->At(row).WithoutQR()}));
}

void PlaylistDocument::AddMovieFiles(const QStringList& paths) {
    if (paths.isEmpty())
        return;
    QList<int> positions;
    QList<Segment> segments;
    for (const QString& path : paths) {
        // Positions continue after the current last row: with 4 rows and 2 paths they are 4 and 5,
        // ascending as RowSetCommand needs.
        positions << mPlaylist->RowCount() + int(positions.size());
        segments << Segment::MovieFile(MovieFiles::SourceFor(path), QFileInfo(path).fileName());
    }
    mUndoStack->push(new RowSetCommand(*this, QStringLiteral("Add"),
                                       RowSetCommand::Direction::PutIn, positions, segments));
}

// destination is a gap between 0 and count, counted in the rows before the move. Unselected rows
// above it keep their order, the moving rows follow as a block, then the rest. Example: 5 rows,
// moving {1,3} to 4 gives wanted {0,2,1,3,4} and selectAfter {2,3}.
void PlaylistDocument::MoveSelectedRowsTo(int destination) {
    const QList<int> moving = SelectedRows();
    const int count = mPlaylist->RowCount();
    if (moving.isEmpty() || destination < 0 || destination > count)
        return;
    // The old index of each row in the wanted order.
    QList<int> wanted;
    wanted.reserve(count);
    for (int row = 0; row < destination; ++row)
        if (!moving.contains(row))
            wanted << row;
    const int firstMoved = int(wanted.size());
    wanted << moving;
    for (int row = destination; row < count; ++row)
        if (!moving.contains(row))
            wanted << row;
    QList<int> selectAfter;
    for (int i = 0; i < int(moving.size()); ++i)
        selectAfter << firstMoved + i;

    bool inPlace = true;
    for (int i = 0; i < count && inPlace; ++i)
        inPlace = wanted[i] == i;
    if (inPlace) // dropped where they stood: nothing to undo
        ChangeQuietly([] {}, selectAfter);
    else
        mUndoStack->push(new MoveRowsCommand(*this, wanted, selectAfter));
}

void PlaylistDocument::ExportPlaylist() {
    // The playlist as it was when Export was chosen.
    const QString text = mPlaylist->PlaylistText();
    // The answer comes later through the callback; an empty path writes nothing.
    FileDialog::GetSaveFile(mWindow, QStringLiteral("Export Playlist"),
                            FileTypes::ReelmontPlaylist().Name, QStringLiteral("My Playlist"),
                            UserPaths::DocumentsFolder(), this, [this, text](const QString& path) {
                                if (path.isEmpty())
                                    return;
                                const Outcome<void> written = PlaylistFiles::Write(path, text);
                                if (written)
                                    return;
                                SystemLog::error(QStringLiteral("Export: ") + written.Error());
                                MessageBox::AlertWithReason(
                                    QStringLiteral("Could not export playlist."), written.Error(),
                                    mWindow);
                            });
}

void PlaylistDocument::ImportPlaylist() {
    FileDialog::GetOpenFile(
        mWindow, QStringLiteral("Import Playlist"),
        FileTypes::Join({&FileTypes::ReelmontPlaylist(), &FileTypes::ZUNOTVPlaylist()}), QString(),
        this, [this](const QString& path) {
            if (path.isEmpty())
                return;
            // A readable file replaces every row as one undo step, with its line ends normalized
            // first.
            const Outcome<QString> read = PlaylistFiles::Read(path);
            if (read) {
                Replace(QStringLiteral("Import Playlist"),
                        Segment::NormalizeLineEnds(read.Value()));
                return;
            }
            if (read.IsMissing()) {
                // Gone between the dialog and now: nothing to tell the user about.
                SystemLog::error(QStringLiteral("Import: ") + read.Error());
            } else {
                SystemLog::error(QStringLiteral("Import: ") + read.Error());
                MessageBox::Alert(QStringLiteral("Error accessing file."), mWindow);
            }
            // The empty rows go all the same; through the history, which counts rows by place.
            const QList<Segment>& rows = mPlaylist->Rows();
            // Even after a failed read, rows without a kind are dropped by putting the playlist's
            // own text through Replace. This happens only when such a row exists, so a clean
            // playlist gets no extra undo step.
            if (std::any_of(rows.begin(), rows.end(),
                            [](const Segment& r) { return !r.HasKind(); }))
                Replace(QStringLiteral("Import Playlist"), mPlaylist->PlaylistText());
        });
}

// Only files that match one of the two playlist types are read. The result is false only when the
// file still exists but could not be opened as a playlist; a file that has gone counts as handled.
bool PlaylistDocument::OpenHandedOver(const QString& path) {
    const bool isPlaylist =
        FileTypes::ReelmontPlaylist().matches(path) || FileTypes::ZUNOTVPlaylist().matches(path);
    const Outcome<QString> read =
        isPlaylist ? PlaylistFiles::Read(path)
                   : Outcome<QString>::Failed(QStringLiteral("not a playlist: ") + path);
    if (read) {
        Replace(QStringLiteral("Open Playlist"), read.Value());
        return true;
    }
    SystemLog::error(QStringLiteral("Handed-over document: ") + read.Error());
    return !QFileInfo::exists(path);
}
