/*
 * Sends the main window's playlist text, the chosen name, the practice id and the user id from the
 * preferences as one JSON POST to the create path. The result closes the dialog: a 201 finishes
 * with true, while any other status or a failed request shows an alert whose callback finishes
 * with false.
 */
#include "choosers/NewPlaylist.h"

#include "base/Prefs.h"
#include "base/ServiceContext.h"
#include "choosers/CloudPlaylists.h"
#include "net/HttpConnection.h"
#include "net/ServiceRequest.h"
#include "playlist/PlaylistEditing.h"
#include "widgets/MessageBox.h"

namespace {
const QString kSaveFailed = QStringLiteral(
    "Could not save new playlist for this practice from Brenlow server. Please check your "
    "Internet connection and try again.");
}

NewPlaylist::NewPlaylist(const ServiceContext& context, QWidget* parent, PlaylistEditing* playlist,
                         const QJsonValue& practiceId)
    : PlaylistNameDialog(context, parent, playlist, QStringLiteral("Create New Playlist"),
                         "SaveNewPlaylist"),
      mPracticeId(practiceId) {
    setObjectName(QStringLiteral("NewPlaylist"));
    mConnection->OnResult(this, &NewPlaylist::OnSaveNewPlaylistAnswer,
                          &NewPlaylist::OnSaveNewPlaylistFailed);
}

bool NewPlaylist::Send() {
    // No practice id, or one whose text is empty, sends nothing and returns false.
    if (mPracticeId.isUndefined() || mPracticeId.isNull() ||
        CloudPlaylists::IdText(mPracticeId).isEmpty())
        return false;
    const Prefs& prefs = mConnection->Context().prefs;
    // A userid that does not start with a number is sent as created-by 0.
    const qint64 userId = CloudPlaylists::WholeNumber(prefs.Get(PrefKey::UserId).toString());
    ServiceRequest::AddApiHeaders(*mConnection, prefs);
    mConnection->SetRequestContent(
        CloudPlaylists::NewPlaylistBody(Name(), mPlaylist->PlaylistText(), mPracticeId, userId),
        "application/json");
    mConnection->Send("POST", ServiceRequest::Address(mConnection->Context(),
                                                      QLatin1String(CloudPlaylists::CreatePath)));
    return true;
}

void NewPlaylist::OnSaveNewPlaylistAnswer(const QUrl&, int status, const QByteArray&) {
    // Only 201 Created counts as saved; even a 200 gets the save-failed alert.
    if (status == 201) {
        Finish(true);
        return;
    }
    MessageBox::Alert(kSaveFailed, this, this, [this] { Finish(false); });
}

void NewPlaylist::OnSaveNewPlaylistFailed(const QString& reason) {
    MessageBox::Alert(reason, this, this, [this] { Finish(false); });
}
