#include "playlist/PlaylistDocument.h"

#include "base/FileTypes.h"
#include "base/Prefs.h"
#include "base/SystemLog.h"
#include "base/UserPaths.h"
#include "playlist/MovieFiles.h"
#include "playlist/PlaylistFiles.h"
#include "playlist/PlaylistModel.h"
#include "widgets/FileDialog.h"
#include "widgets/MessageBox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

PlaylistDocument::PlaylistDocument(Prefs& prefs, QWidget* window)
    : QObject(window), mPrefs(prefs), mWindow(window), mPlaylist(new PlaylistModel(this)),
      mSelection(new QItemSelectionModel(mPlaylist, this)), mMissingFilesTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("PlaylistDocument"));

    mMissingFilesTimer->setObjectName(QStringLiteral("MissingFilesTimer"));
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
    mPlaylist->LoadPlaylistText(mPrefs.Get(PrefKey::Playlist).toString());
    SelectNone();
}

void PlaylistDocument::RefreshMissingFiles() {
    if (mCheckingFiles) {
        mCheckAgain = true; // rows changed meanwhile: look again once this answer is in
        return;
    }
    QStringList sources;
    for (int row = 0; row < mPlaylist->RowCount(); ++row)
        if (mPlaylist->Cell(row, Segment::Kind) == QLatin1String(Segment::KindText::MovieFile))
            sources << mPlaylist->At(row).SourceText();
    if (sources.isEmpty()) {
        if (!mMissing.isEmpty()) {
            mMissing.clear();
            emit MissingFilesChanged();
        }
        return;
    }
    mCheckingFiles = true;
    const QPointer<PlaylistDocument> document(this);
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
                if (document->mMissing != missing) {
                    document->mMissing = missing;
                    emit document->MissingFilesChanged();
                }
                if (document->mCheckAgain) {
                    document->mCheckAgain = false;
                    document->RefreshMissingFiles();
                }
            },
            Qt::QueuedConnection);
    });
}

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

QList<int> PlaylistDocument::SelectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : mSelection->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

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

int PlaylistDocument::AppendSegment(const Segment& segment) {
    const int row = mPlaylist->AddSegment(segment);
    SelectRow(row);
    return row;
}

void PlaylistDocument::ReplacePlaylist(const QString& text) {
    mPlaylist->LoadPlaylistText(text);
    mPlaylist->RemoveEmptyRows();
}

QString PlaylistDocument::PlaylistText() const {
    return mPlaylist->PlaylistText();
}

int PlaylistDocument::RowCount() const {
    return mPlaylist->RowCount();
}

void PlaylistDocument::SetSelectedCell(int column, const QString& text) {
    const int row = SelectedRow();
    if (row >= 0)
        mPlaylist->SetCell(row, column, text);
}

void PlaylistDocument::RemoveSelectedRows() {
    const QList<int> rows = SelectedRows();
    // One store of the playlist at the end instead of one per removed row.
    mQuiet = true;
    for (int i = int(rows.size()) - 1; i >= 0; --i)
        mPlaylist->RemoveRow(rows[i]);
    mSelection->clearSelection();
    mQuiet = false;
    SelectionChange();
}

void PlaylistDocument::DuplicateSelectedRow() {
    const int row = SelectedRow();
    if (row < 0)
        return;
    // The copy leaves the QR columns empty: an overlay is set up for one segment only.
    mPlaylist->InsertRow(row + 1, mPlaylist->At(row).WithoutQR());
    SelectRow(row + 1);
}

void PlaylistDocument::AddMovieFile(const QString& path) {
    mPlaylist->AddSegment(
        Segment::MovieFile(MovieFiles::SourceFor(path), QFileInfo(path).fileName()));
    SelectLastAdded();
}

void PlaylistDocument::MoveSelectedRowsTo(int destination) {
    const QList<int> moving = SelectedRows();
    const int count = mPlaylist->RowCount();
    if (moving.isEmpty() || destination < 0 || destination > count)
        return;
    // The wanted order, then single-row moves from the top until the rows stand that way.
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

    QList<int> order(count);
    for (int i = 0; i < count; ++i)
        order[i] = i;
    mQuiet = true;
    for (int i = 0; i < count; ++i) {
        if (order[i] == wanted[i])
            continue;
        const int from = int(order.indexOf(wanted[i], i));
        mPlaylist->moveRows({}, from, 1, {}, i);
        order.move(from, i);
    }
    QItemSelection selection(
        mPlaylist->index(firstMoved, 0),
        mPlaylist->index(firstMoved + int(moving.size()) - 1, Segment::ColumnCount - 1));
    mSelection->select(selection, QItemSelectionModel::ClearAndSelect);
    mQuiet = false;
    SelectionChange();
}

void PlaylistDocument::ExportPlaylist() {
    // The playlist as it was when Export was chosen.
    const QString text = mPlaylist->PlaylistText();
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
            const Outcome<QString> read = PlaylistFiles::Read(path);
            if (read) {
                mPlaylist->LoadPlaylistText(Segment::NormalizeLineEnds(read.Value()));
            } else if (read.IsMissing()) {
                // Gone between the dialog and now: nothing to tell the user about.
                SystemLog::error(QStringLiteral("Import: ") + read.Error());
            } else {
                SystemLog::error(QStringLiteral("Import: ") + read.Error());
                MessageBox::Alert(QStringLiteral("Error accessing file."), mWindow);
            }
            mPlaylist->RemoveEmptyRows();
        });
}

bool PlaylistDocument::OpenHandedOver(const QString& path) {
    const bool isPlaylist =
        FileTypes::ReelmontPlaylist().matches(path) || FileTypes::ZUNOTVPlaylist().matches(path);
    const Outcome<QString> read =
        isPlaylist ? PlaylistFiles::Read(path)
                   : Outcome<QString>::Failed(QStringLiteral("not a playlist: ") + path);
    if (read) {
        mPlaylist->LoadPlaylistText(read.Value());
        mPlaylist->RemoveEmptyRows();
        return true;
    }
    SystemLog::error(QStringLiteral("Handed-over document: ") + read.Error());
    return !QFileInfo::exists(path);
}
