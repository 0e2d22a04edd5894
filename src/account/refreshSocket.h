#pragma once

#include "account/HttpConnection.h"

// One refresh-grant request of UserAuthenticator; deletes itself once its handler has run.
class refreshSocket : public HttpConnection {
    Q_OBJECT
public:
    explicit refreshSocket(QObject* parent = nullptr);

private:
    void Event_ContentReceived(const QUrl& url, int status, const QByteArray& body);
    void Event_Error(const QString& reason);
};
