#pragma once

#include "choosers/ChooserSheet.h"

class ChooserList;
class ChooserPreview;
class HttpConnection;
class PlaylistModel;
class ProgressWheel;
class QComboBox;
class QPushButton;

// Replaces the playlist with one of the service's premade playlists: a popup of the playlists,
// the segments of the chosen one (whole rows, QR settings included), a preview of a segment, and
// OK loading the chosen playlist in place of the current one.
class ChoosePlaylistWindow : public ChooserSheet {
    Q_OBJECT
public:
    ChoosePlaylistWindow(PlaylistEditing* playlist, QWidget* parent);

    static const QString& ListAlert();
    static const QString& PlaylistAlert();

    QComboBox* PopupMenu1() const { return mPopupMenu1; }
    ChooserList* Listbox1() const { return mListbox1; }
    // The rows of the chosen playlist as the list holds them.
    PlaylistModel* Segments() const { return mSegments; }
    ChooserPreview* PreviewBox() const { return mPreviewBox; }
    ProgressWheel* ProgressWheel1() const { return mProgressWheel1; }
    QPushButton* PushButton1() const { return mPushButton1; }
    QPushButton* PushButton2() const { return mPushButton2; }

protected:
    void Closing() override;

private:
    bool GetPlaylistList_ContentReceived(const QByteArray& body);
    void PopupMenu1_Change();
    bool GetPlaylist_ContentReceived(const QByteArray& body);
    void Listbox1_Change(int row);
    void PreviewBox_MouseDown();
    void PushButton2_Action();

    PlaylistModel* mSegments;
    ProgressWheel* mProgressWheel1;
    QComboBox* mPopupMenu1;
    ChooserList* mListbox1;
    ChooserPreview* mPreviewBox;
    QPushButton* mPushButton1;
    QPushButton* mPushButton2;
    HttpConnection* mGetPlaylistList;
    HttpConnection* mGetPlaylist;
};
