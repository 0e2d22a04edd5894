#pragma once

#include <QByteArray>
#include <QObject>

class QLocalServer;
class QLocalSocket;

// The hand-over socket. The running copy listens on a socket file; a second copy connects,
// writes the path of the document it was asked to open, and hangs up.
class FileSocket : public QObject {
    Q_OBJECT
public:
    explicit FileSocket(QObject* parent = nullptr);
    ~FileSocket() override;

    void setPath(const QString& path) { mPath = path; }
    QString path() const { return mPath; }

    // Starts listening, replacing a socket file left by a copy that died. False when the path
    // cannot be used (too long, folder missing); errorString() says why.
    bool Listen();
    // Stops listening for good and removes the socket file: senders find no copy to hand to.
    void Close();
    bool isListening() const;
    QString errorString() const { return mError; }

    // Sends one message to the copy listening on `path` and hangs up. Does not read.
    static bool Send(const QString& path, const QByteArray& message, int timeoutMs = 1000);

    // Longest message taken: paths are far shorter; anything longer is not a path.
    static constexpr int MaxMessage = 64 * 1024;
    // Sent by a copy that a person started while this one runs, once its alert is answered: the
    // person is looking for the program, so its window comes forward. Never a document: those
    // are sent as absolute paths.
    static constexpr const char* ShowWindowMessage = "SHOW";

signals:
    // A document path arrived ("END" and empty or oversized messages are dropped).
    void DocumentReceived(const QString& path);
    void ShowWindowRequested();

private:
    void OnNewConnection();
    void OnDataAvailable(QLocalSocket* peer);
    void OnError(QLocalSocket* peer);

    QString mPath;
    QString mError;
    QLocalServer* mServer = nullptr;
    bool mClosed = false;
};
