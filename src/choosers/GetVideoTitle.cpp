/*
 * Sends one GET for the oEmbed address of a video ID, asking for JSON with a one-minute timeout,
 * and keeps the ID for VideoID.
 */
#include "choosers/GetVideoTitle.h"

#include "base/ServiceSettings.h"
#include "choosers/YouTubeLink.h"

GetVideoTitle::GetVideoTitle(const ServiceContext& context, QObject* parent)
    : HttpConnection(context, parent) {
    setObjectName(QStringLiteral("GetVideoTitle"));
}

void GetVideoTitle::Lookup(const QString& id) {
    mVideoID = id;
    SetRequestHeader("Accept", "application/json");
    SetTimeout(60000);
    Send("GET", YouTubeLink::OEmbedAddress(Context().settings.oembedHost, id));
}
