#pragma once

#include "choosers/PlaylistNameDialog.h"

// "Rename Selected Playlist": gives the cloud playlist it was opened for a new name.
class RenamePlaylist : public PlaylistNameDialog {
    Q_OBJECT
public:
    RenamePlaylist(const ServiceContext& context, QWidget* parent, PlaylistEditing* playlist,
                   const QString& playlistId);

protected:
    bool Send() override;

private:
    void RenameSelectedPlaylist_ContentReceived(const QUrl& url, int status,
                                                const QByteArray& body);
    void RenameSelectedPlaylist_Error(const QString& reason);

    QString mPlaylistId;
};
