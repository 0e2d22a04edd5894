#pragma once

#include "choosers/PlaylistNameDialog.h"

// "Rename Selected Playlist": gives the playlist selected in the manager a new name.
class RenamePlaylist : public PlaylistNameDialog {
    Q_OBJECT
public:
    explicit RenamePlaylist(ChooseUserPlaylistWindow* manager);

protected:
    void Send() override;

private:
    void RenameSelectedPlaylist_ContentReceived(const QUrl& url, int status,
                                                const QByteArray& body);
    void RenameSelectedPlaylist_Error(const QString& reason);
};
