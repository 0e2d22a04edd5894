// The hand-over socket: whatever another local program writes to it. Each input is sent over a
// real connection to a listening FileSocket, then the event loop runs until it is handled.
#include "FuzzSupport.h"
#include "app/FileSocket.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::App();
    static FileSocket* socket = [] {
        auto* s = new FileSocket;
        s->setPath(Fuzz::ScratchPath(QStringLiteral("sock")));
        if (!s->Listen())
            Fuzz::Fail("cannot listen");
        return s;
    }();
    static QString received;
    static bool got = false;
    static const auto connection =
        QObject::connect(socket, &FileSocket::DocumentReceived, [](const QString& path) {
            received = path;
            got = true;
        });
    static int accepted = 0;
    static const auto counter = QObject::connect(socket->findChild<QLocalServer*>(),
                                                 &QLocalServer::newConnection, [] { ++accepted; });
    Q_UNUSED(connection);
    Q_UNUSED(counter);
    got = false;
    const int acceptedBefore = accepted;

    const QByteArray message = Fuzz::Bytes(data, size);
    FUZZ_CHECK(FileSocket::Send(socket->path(), message));
    // Handled when every connection the server took is done with.
    const QDeadlineTimer deadline(2000);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (accepted > acceptedBefore && socket->findChildren<QLocalSocket*>().isEmpty())
            break;
    }
    FUZZ_CHECK(accepted > acceptedBefore);
    FUZZ_CHECK(socket->findChildren<QLocalSocket*>().isEmpty());
    FUZZ_CHECK(socket->isListening());
    const bool document = !message.isEmpty() && message != "END" &&
                          message != FileSocket::ShowWindowMessage && !message.contains('\0') &&
                          message.size() <= FileSocket::MaxMessage;
    FUZZ_CHECK(got == document);
    return 0;
}
