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
    void OnRenameSelectedPlaylistAnswer(const QUrl& url, int status, const QByteArray& body);
    void OnRenameSelectedPlaylistFailed(const QString& reason);

    QString mPlaylistId;
};
