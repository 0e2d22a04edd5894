#pragma once

#include "choosers/ListPreviewSheet.h"

struct ServiceContext;
class HttpConnection;
class PlaylistModel;

// Replaces the playlist with one of the service's premade playlists: a popup of the playlists,
// the segments of the chosen one (whole rows, QR settings included), a preview of a segment, and
// OK loading the chosen playlist in place of the current one.
class ChoosePlaylistWindow : public ListPreviewSheet {
    Q_OBJECT
public:
    ChoosePlaylistWindow(const ServiceContext& context, PlaylistEditing* playlist, QWidget* parent);

    static const QString& ListAlert();
    static const QString& PlaylistAlert();

    // The rows of the chosen playlist as the list holds them.
    PlaylistModel* Segments() const { return mSegments; }

private:
    bool OnGetPlaylistListAnswer(const QByteArray& body);
    void OnListMenuChange() override;
    bool OnGetPlaylistAnswer(const QByteArray& body);
    Segment PreviewRow(int row) const override;
    void OnOkButton() override;

    PlaylistModel* mSegments;
    HttpConnection* mGetPlaylistList;
    HttpConnection* mGetPlaylist;
};
