#pragma once

#include "choosers/PlaylistNameDialog.h"

#include <QJsonValue>

// "Create New Playlist": saves the main window's playlist as a new cloud playlist of the practice
// it was opened for.
class NewPlaylist : public PlaylistNameDialog {
    Q_OBJECT
public:
    NewPlaylist(const ServiceContext& context, QWidget* parent, PlaylistEditing* playlist,
                const QJsonValue& practiceId);

protected:
    bool Send() override;

private:
    void OnSaveNewPlaylistAnswer(const QUrl& url, int status, const QByteArray& body);
    void OnSaveNewPlaylistFailed(const QString& reason);

    QJsonValue mPracticeId;
};
