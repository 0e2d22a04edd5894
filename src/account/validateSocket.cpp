/*
 * Hands one account-validation request's result to the authenticator: the answer's body, or the
 * reason no answer came. Either way the connection then deletes itself.
 */
#include "account/validateSocket.h"

#include "account/UserAuthenticator.h"

validateSocket::validateSocket(QObject* parent) : HttpConnection(parent) {
    connect(this, &HttpConnection::ContentReceived, this, &validateSocket::Event_ContentReceived);
    connect(this, &HttpConnection::Error, this, &validateSocket::Event_Error);
}

void validateSocket::Event_ContentReceived(const QUrl&, int, const QByteArray& body) {
    deleteLater();
    UserAuthenticator::instance()->validateSocket_ContentReceived(body);
}

// All three request kinds report failures to this one handler.
void validateSocket::Event_Error(const QString& reason) {
    deleteLater();
    UserAuthenticator::instance()->Socket_Error(reason);
}
