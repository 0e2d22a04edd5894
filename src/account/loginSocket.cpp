/*
 * Hands one password-grant request's result to the authenticator: the answer's body, or the reason
 * no answer came. Either way the connection then deletes itself.
 */
#include "account/loginSocket.h"

#include "account/UserAuthenticator.h"

loginSocket::loginSocket(QObject* parent) : HttpConnection(parent) {
    connect(this, &HttpConnection::ContentReceived, this, &loginSocket::Event_ContentReceived);
    connect(this, &HttpConnection::Error, this, &loginSocket::Event_Error);
}

void loginSocket::Event_ContentReceived(const QUrl&, int, const QByteArray& body) {
    // deleteLater only marks the object, so it still exists while the call below runs.
    deleteLater();
    UserAuthenticator::instance()->loginSocket_ContentReceived(body);
}

void loginSocket::Event_Error(const QString& reason) {
    deleteLater();
    UserAuthenticator::instance()->Socket_Error(reason);
}
