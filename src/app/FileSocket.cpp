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
    if (QFile::encodeName(mPath).size() > 107) {
        mError = QStringLiteral("The socket path is too long: %1").arg(mPath);
        return false;
    }
    if (!mServer) {
        mServer = new QLocalServer(this);
        mServer->setSocketOptions(QLocalServer::UserAccessOption);
        connect(mServer, &QLocalServer::newConnection, this, &FileSocket::Event_NewConnection);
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

bool FileSocket::isListening() const {
    return mServer && mServer->isListening();
}

void FileSocket::Event_NewConnection() {
    while (QLocalSocket* socket = mServer->nextPendingConnection()) {
        if (mPeer) {
            // One message at a time; a second sender waits for its turn in the backlog.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        mPeer = socket;
        mBuffer.clear();
        connect(socket, &QLocalSocket::readyRead, this, &FileSocket::Event_DataAvailable);
        connect(socket, &QLocalSocket::disconnected, this, &FileSocket::Event_Error);
        connect(socket, &QLocalSocket::errorOccurred, this, &FileSocket::Event_Error);
        Event_DataAvailable();
    }
}

void FileSocket::Event_DataAvailable() {
    if (!mPeer)
        return;
    mBuffer += mPeer->readAll();
    if (mBuffer.size() > MaxMessage) {
        mBuffer.clear();
        mPeer->abort();
    }
}

// The peer hung up or failed: the message is complete. Take it, then wait for the next copy.
void FileSocket::Event_Error() {
    if (!mPeer)
        return;
    QLocalSocket* peer = mPeer;
    mPeer = nullptr;
    mBuffer += peer->readAll();
    peer->disconnect(this);
    peer->deleteLater();

    const QByteArray message = mBuffer;
    mBuffer.clear();
    if (message.isEmpty() || message == "END" || message.size() > MaxMessage ||
        message.contains('\0'))
        return;
    QString path = QString::fromUtf8(message);
    // Follow a symbolic link to the document it names.
    const QFileInfo info(path);
    if (info.isSymLink() && info.exists())
        path = info.canonicalFilePath();
    emit DocumentReceived(path);

    if (!isListening())
        Listen();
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
