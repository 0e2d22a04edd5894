#include "choosers/GetVideoTitle.h"

#include "base/ServiceSettings.h"
#include "choosers/YouTubeLink.h"

GetVideoTitle::GetVideoTitle(QObject* parent) : HttpConnection(parent) {
    setObjectName(QStringLiteral("GetVideoTitle"));
}

void GetVideoTitle::Lookup(const QString& id) {
    mVideoID = id;
    SetRequestHeader("Accept", "application/json");
    SetTimeout(60000);
    Send("GET", YouTubeLink::OEmbedAddress(ServiceSettings::current().oembedHost, id));
}
