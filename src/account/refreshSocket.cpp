/*
 * Hands one refresh-grant request's result to the authenticator: the answer's body, or the reason
 * no answer came. The URL and status are not passed on.
 */
#include "account/refreshSocket.h"

#include "account/UserAuthenticator.h"

refreshSocket::refreshSocket(QObject* parent) : HttpConnection(parent) {
    connect(this, &HttpConnection::ContentReceived, this, &refreshSocket::Event_ContentReceived);
    connect(this, &HttpConnection::Error, this, &refreshSocket::Event_Error);
}

void refreshSocket::Event_ContentReceived(const QUrl&, int, const QByteArray& body) {
    // Deletion waits for the event loop, so the handler below runs first.
    deleteLater();
    UserAuthenticator::instance()->refreshSocket_ContentReceived(body);
}

void refreshSocket::Event_Error(const QString& reason) {
    deleteLater();
    UserAuthenticator::instance()->Socket_Error(reason);
}
