#pragma once

#include "net/HttpConnection.h"

#include <QString>

// The oEmbed look-up of one YouTube video's title (one result). A chooser
// makes a new one for each look-up; dropping it cancels its request.
class GetVideoTitle : public HttpConnection {
    Q_OBJECT
public:
    explicit GetVideoTitle(const ServiceContext& context, QObject* parent = nullptr);

    // Asks the oEmbed endpoint of the settings' oembed_host for `id` (a valid video ID).
    void Lookup(const QString& id);
    QString VideoID() const { return mVideoID; }

private:
    QString mVideoID;
};
