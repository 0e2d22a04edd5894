#include "app/FileSocket.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

FileSocket::FileSocket(QObject* parent) : QObject(parent) {}

FileSocket::~FileSocket() {
    if (mServer)
        mServer->close();
}

bool FileSocket::Listen() {
    mError.clear();
    mClosed = false;
    if (QFile::encodeName(mPath).size() > 107) {
        mError = QStringLiteral("The socket path is too long: %1").arg(mPath);
        return false;
    }
    if (!mServer) {
        mServer = new QLocalServer(this);
        mServer->setSocketOptions(QLocalServer::UserAccessOption);
        connect(mServer, &QLocalServer::newConnection, this, &FileSocket::OnNewConnection);
    }
    mServer->close();
    // A socket file left by a copy that was killed refuses connections; replace it. The caller
    // holds the single-instance lock, so no live copy is listening here.
    QLocalServer::removeServer(mPath);
    if (!mServer->listen(mPath)) {
        mError = mServer->errorString();
        return false;
    }
    return true;
}

void FileSocket::Close() {
    mClosed = true;
    if (mServer && mServer->isListening())
        mServer->close(); // removes the socket file
}

bool FileSocket::isListening() const {
    return mServer && mServer->isListening();
}

void FileSocket::OnNewConnection() {
    while (QLocalSocket* peer = mServer->nextPendingConnection()) {
        // Each sender's bytes collect on its own socket until it hangs up.
        peer->setProperty("message", QByteArray());
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] { OnDataAvailable(peer); });
        connect(peer, &QLocalSocket::disconnected, this, [this, peer] { OnError(peer); });
        connect(peer, &QLocalSocket::errorOccurred, this, [this, peer] { OnError(peer); });
        OnDataAvailable(peer);
    }
}

void FileSocket::OnDataAvailable(QLocalSocket* peer) {
    if (!peer->isOpen())
        return;
    QByteArray message = peer->property("message").toByteArray() + peer->readAll();
    if (message.size() > MaxMessage) {
        peer->setProperty("oversized", true);
        message.clear();
    }
    peer->setProperty("message", message);
}

// The peer hung up or failed: its message is complete. Take it, then wait for the next copy.
void FileSocket::OnError(QLocalSocket* peer) {
    if (peer->property("done").toBool())
        return;
    OnDataAvailable(peer);
    peer->setProperty("done", true);
    const QByteArray message = peer->property("message").toByteArray();
    const bool oversized = peer->property("oversized").toBool();
    peer->disconnect(this);
    peer->deleteLater();
    if (!isListening() && !mClosed)
        Listen();

    if (oversized || message.isEmpty() || message == "END" || message.contains('\0'))
        return;
    if (message == ShowWindowMessage) {
        emit ShowWindowRequested();
        return;
    }
    QString path = QString::fromUtf8(message);
    // Follow a symbolic link to the document it names.
    const QFileInfo info(path);
    if (info.isSymLink() && info.exists())
        path = info.canonicalFilePath();
    emit DocumentReceived(path);
}

bool FileSocket::Send(const QString& path, const QByteArray& message, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(path, QIODevice::WriteOnly);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(message);
    socket.flush();
    const bool ok = socket.bytesToWrite() == 0 || socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return ok;
}
