#include "choosers/NewPlaylist.h"

#include "account/HttpConnection.h"
#include "account/ServiceRequest.h"
#include "app/MessageBox.h"
#include "app/Prefs.h"
#include "choosers/ChooseUserPlaylistWindow.h"
#include "choosers/CloudPlaylists.h"
#include "editor/PlaylistEditing.h"

#include <QPointer>

namespace {
const QString kSaveFailed = QStringLiteral(
    "Could not save new playlist for this practice from Brenlow server. Please check your "
    "Internet connection and try again.");
}

NewPlaylist::NewPlaylist(ChooseUserPlaylistWindow* manager)
    : PlaylistNameDialog(manager, QStringLiteral("Create New Playlist"), "SaveNewPlaylist") {
    setObjectName(QStringLiteral("NewPlaylist"));
    connect(mConnection, &HttpConnection::ContentReceived, this,
            &NewPlaylist::SaveNewPlaylist_ContentReceived);
    connect(mConnection, &HttpConnection::Error, this, &NewPlaylist::SaveNewPlaylist_Error);
}

void NewPlaylist::Send() {
    Prefs* prefs = ModernPreferences::Preferences();
    const qint64 userId =
        CloudPlaylists::WholeNumber(prefs ? prefs->Get(PrefKey::UserId).toString() : QString());
    ServiceRequest::AddApiHeaders(*mConnection);
    mConnection->SetRequestContent(
        CloudPlaylists::NewPlaylistBody(Name(), mManager->Playlist()->PlaylistText(),
                                        mManager->SelectedPracticeId(), userId),
        "application/json");
    mConnection->Send("POST", ServiceRequest::Address(QLatin1String(CloudPlaylists::CreatePath)));
}

void NewPlaylist::SaveNewPlaylist_ContentReceived(const QUrl&, int status, const QByteArray&) {
    if (status == 201) {
        Finish(true);
        return;
    }
    QPointer<NewPlaylist> self(this);
    MessageBox::Alert(kSaveFailed, this);
    if (self)
        Finish(false);
}

void NewPlaylist::SaveNewPlaylist_Error(const QString& reason) {
    QPointer<NewPlaylist> self(this);
    MessageBox::Alert(reason, this);
    if (self)
        Finish(false);
}
