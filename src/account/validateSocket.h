#pragma once

#include "account/HttpConnection.h"

// One account-validation request of UserAuthenticator; deletes itself once its handler has run.
class validateSocket : public HttpConnection {
    Q_OBJECT
public:
    explicit validateSocket(QObject* parent = nullptr);

private:
    void Event_ContentReceived(const QUrl& url, int status, const QByteArray& body);
    void Event_Error(const QString& reason);
};
