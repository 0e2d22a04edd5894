#pragma once

#include "choosers/PlaylistFollower.h"

#include <QDialog>
#include <QJsonValue>

struct ServiceContext;
class HttpConnection;
class PlaylistEditing;
class PlaylistModel;
class ProgressWheel;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QStandardItemModel;
class QTableView;

// "Manage Cloud Playlists": the practices of the account, the cloud playlists of the chosen
// practice with their contents, and loading, overwriting, renaming, deleting and creating them.
// Opened modally for one visit and deleted when it closes; closing it ends its requests.
// The controls keep the design's names as object names, for tests and for tracing: PopupMenu1
// (practices), Listbox1 (playlists), Listbox2 (contents), PushButton1 (Done), PushButton2 (Load
// This Playlist), PushButton3 (Update), PushButton4 (New). FollowButton loads the selected
// playlist as Load does and makes it the one this screen follows (FollowChosen).
class ChooseUserPlaylistWindow : public QDialog {
    Q_OBJECT
public:
    // The columns of Listbox1.
    enum PlaylistColumn { IdColumn = 0, NameColumn, ContentColumn, DateColumn };

    // `context` is kept by the opener for the window's life.
    ChooseUserPlaylistWindow(const ServiceContext& context, PlaylistEditing* playlist,
                             QWidget* parent = nullptr);
    ~ChooseUserPlaylistWindow() override;

    // Reloads Listbox1 for the practice selected in PopupMenu1.
    void UpdatePlaylists();

    // The row tag of the selected practice (undefined when none).
    QJsonValue SelectedPracticeId() const;
    // Column 0 of the selected row of Listbox1 (empty when none).
    QString SelectedPlaylistId() const;

    // The context menu of Listbox1 ("Rename..." and "Delete") for the selected playlist, or
    // nullptr when no row is selected or a request is under way; and what its items do, to the
    // playlist `id` (the one selected now when not given).
    QMenu* ConstructContextualMenu(QWidget* parent);
    void ContextualMenuAction(const QString& text);
    void ContextualMenuAction(const QString& text, const QString& id);

signals:
    // The selected playlist was loaded into the main playlist to be followed from now on.
    void FollowChosen(const FollowedPlaylist& playlist);

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Open();
    void OnGetPracticeListAnswer(const QUrl& url, int status, const QByteArray& body);
    void OnPracticeMenuChange();
    void OnGetPlaylistsAnswer(const QUrl& url, int status, const QByteArray& body);
    void OnPlaylistTableChange();
    void OnPlaylistTableContextualMenu(const QPoint& position);
    void OnDoneButton();
    void OnLoadButton();
    void OnFollowButton();
    void OnUpdateButton();
    // Overwrites the playlist `id` with the main playlist.
    void UpdateSelectedPlaylist(const QString& id);
    void OnNewButton();
    void OnUpdateSelectedPlaylistAnswer(const QUrl& url, int status, const QByteArray& body);
    void OnDeleteSelectedPlaylistAnswer(const QUrl& url, int status, const QByteArray& body);
    void OnRequestFailed(const QString& reason);
    void DeletePlaylistWithId(const QString& id);
    void RenamePlaylistWithId(const QString& id);
    // A request of the manager is under way: nothing else may start.
    bool Busy() const;
    // The loading state: wheel showing, Load, the list and the popup disabled, the list empty.
    void StartLoading();
    int SelectedRow() const;
    void AbortRequests();

    const ServiceContext& mContext;
    PlaylistEditing* mPlaylist;
    QLabel* mPracticeLabel;
    QComboBox* mPracticeMenu;
    ProgressWheel* mProgressWheel;
    QStandardItemModel* mPlaylists;
    QTableView* mPlaylistTable;
    QLabel* mContentsLabel;
    PlaylistModel* mContents;
    QTableView* mContentsTable;
    QPushButton* mDoneButton;
    QPushButton* mUpdateButton;
    QPushButton* mNewButton;
    QPushButton* mLoadButton;
    QPushButton* mFollowButton;
    HttpConnection* mGetPracticeList;
    HttpConnection* mGetPlaylists;
    HttpConnection* mUpdateSelectedPlaylist;
    HttpConnection* mDeleteSelectedPlaylist;
    bool mOpened = false;
};
