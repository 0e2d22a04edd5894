#pragma once

#include "choosers/PlaylistNameDialog.h"

// "Create New Playlist": saves the main window's playlist as a new cloud playlist of the practice
// selected in the manager.
class NewPlaylist : public PlaylistNameDialog {
    Q_OBJECT
public:
    explicit NewPlaylist(ChooseUserPlaylistWindow* manager);

protected:
    void Send() override;

private:
    void SaveNewPlaylist_ContentReceived(const QUrl& url, int status, const QByteArray& body);
    void SaveNewPlaylist_Error(const QString& reason);
};
