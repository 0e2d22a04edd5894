#pragma once

#include "account/HttpConnection.h"

// One password-grant request of UserAuthenticator; deletes itself once its handler has run.
class loginSocket : public HttpConnection {
    Q_OBJECT
public:
    explicit loginSocket(QObject* parent = nullptr);

private:
    void Event_ContentReceived(const QUrl& url, int status, const QByteArray& body);
    void Event_Error(const QString& reason);
};
