#include "choosers/RenamePlaylist.h"

#include "account/HttpConnection.h"
#include "account/ServiceRequest.h"
#include "app/MessageBox.h"
#include "choosers/ChooseUserPlaylistWindow.h"
#include "choosers/CloudPlaylists.h"

#include <QPointer>

namespace {
const QString kRenameFailed = QStringLiteral(
    "Could not rename the selected playlist for this practice from Brenlow server. Please check "
    "your Internet connection and try again.");
}

RenamePlaylist::RenamePlaylist(ChooseUserPlaylistWindow* manager)
    : PlaylistNameDialog(manager, QStringLiteral("Rename Selected Playlist"),
                         "RenameSelectedPlaylist") {
    setObjectName(QStringLiteral("RenamePlaylist"));
    connect(mConnection, &HttpConnection::ContentReceived, this,
            &RenamePlaylist::RenameSelectedPlaylist_ContentReceived);
    connect(mConnection, &HttpConnection::Error, this,
            &RenamePlaylist::RenameSelectedPlaylist_Error);
}

void RenamePlaylist::Send() {
    const QString id = mManager->SelectedPlaylistId();
    ServiceRequest::AddApiHeaders(*mConnection);
    mConnection->SetRequestContent(CloudPlaylists::RenameBody(Name(), id), "application/json");
    mConnection->Send("PUT", ServiceRequest::Address(CloudPlaylists::PlaylistPath(id)));
}

void RenamePlaylist::RenameSelectedPlaylist_ContentReceived(const QUrl&, int status,
                                                            const QByteArray& body) {
    if (status == 200) {
        Finish(true);
        return;
    }
    QPointer<RenamePlaylist> self(this);
    MessageBox::Alert(kRenameFailed, this);
    if (self)
        MessageBox::Alert(CloudPlaylists::RenameFailureDetails(status, body), this);
    if (self)
        Finish(false);
}

void RenamePlaylist::RenameSelectedPlaylist_Error(const QString& reason) {
    QPointer<RenamePlaylist> self(this);
    MessageBox::Alert(reason, this);
    if (self)
        Finish(false);
}
