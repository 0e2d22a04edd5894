/*
 * Renames one cloud playlist by sending a JSON PUT to that playlist's path through the inherited
 * connection. The constructor registers this dialog's answer and failure handlers on that
 * connection. Send is called by the base dialog's Save. Every outcome ends in Finish: a 200 status
 * at once, and any other status or failure from the callback handed to the alert. Until then the
 * base dialog stays locked.
 */
#include "choosers/RenamePlaylist.h"

#include "base/ServiceContext.h"
#include "choosers/CloudPlaylists.h"
#include "net/HttpConnection.h"
#include "net/ServiceRequest.h"
#include "widgets/MessageBox.h"

namespace {
const QString kRenameFailed = QStringLiteral(
    "Could not rename the selected playlist for this practice from Brenlow server. Please check "
    "your Internet connection and try again.");
}

RenamePlaylist::RenamePlaylist(const ServiceContext& context, QWidget* parent,
                               PlaylistEditing* playlist, const QString& playlistId)
    : PlaylistNameDialog(context, parent, playlist, QStringLiteral("Rename Selected Playlist"),
                         "RenameSelectedPlaylist"),
      mPlaylistId(playlistId) {
    setObjectName(QStringLiteral("RenamePlaylist"));
    // The first handler receives each answer with its status, and the second receives a failure
    // reason.
    mConnection->OnResult(this, &RenamePlaylist::OnRenameSelectedPlaylistAnswer,
                          &RenamePlaylist::OnRenameSelectedPlaylistFailed);
}

bool RenamePlaylist::Send() {
    // Never "PUT /api/user-playlist/" with "id":"": that names no playlist.
    if (mPlaylistId.isEmpty())
        return false;
    // Adds the API headers, sets the body, and then sends, in this order.
    ServiceRequest::AddApiHeaders(*mConnection, mConnection->Context().prefs);
    mConnection->SetRequestContent(CloudPlaylists::RenameBody(Name(), mPlaylistId),
                                   "application/json");
    mConnection->Send("PUT", ServiceRequest::Address(mConnection->Context(),
                                                     CloudPlaylists::PlaylistPath(mPlaylistId)));
    return true;
}

void RenamePlaylist::OnRenameSelectedPlaylistAnswer(const QUrl&, int status,
                                                    const QByteArray& body) {
    // Only status 200 counts as success; any other status, including other 2xx codes, goes to the
    // alert.
    if (status == 200) {
        Finish(true);
        return;
    }
    // The general alert text comes first, then the details drawn from the status and body.
    // Finish(false) runs from the callback given to the alert, so the dialog stays locked until
    // the alert hands control back.
    MessageBox::Alerts({kRenameFailed, CloudPlaylists::RenameFailureDetails(status, body)}, this,
                       this, [this] { Finish(false); });
}

void RenamePlaylist::OnRenameSelectedPlaylistFailed(const QString& reason) {
    MessageBox::Alert(reason, this, this, [this] { Finish(false); });
}
