#include "net/HttpConnection.h"
#include "net/ServiceRequest.h"
#include "support/DemoService.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

// A request's time-out bounds the whole request: a server that trickles bytes cannot keep a
// window waiting for ever.
class RequestTimeoutsTest : public QObject {
    Q_OBJECT
    DemoService mService;

private slots:
    void initTestCase() {
        QVERIFY2(mService.start(QDir::homePath()), qPrintable(mService.errorString()));
    }

    void tricklingAnswerEndsAtTheLimit() {
        // A big answer at 2 kB/s: bytes keep coming long past the limit.
        QVERIFY(mService.setOverride(QJsonObject{
            {"method", "GET"}, {"path", "/youtube-media/hT5mK2pQx9A.mp4"}, {"rate_bps", 2048}}));
        HttpConnection request(mService.context());
        request.SetTimeout(2000);
        QSignalSpy completed(&request, &HttpConnection::Completed);
        QElapsedTimer clock;
        clock.start();
        request.Send("GET", mService.baseUrl().resolved(QUrl("/youtube-media/hT5mK2pQx9A.mp4")));
        QVERIFY(completed.wait(10000));
        QVERIFY2(clock.elapsed() >= 1900, qPrintable(QString::number(clock.elapsed())));
        const auto result = completed.first().first().value<RequestResult>();
        QVERIFY(!result.answered);
        QCOMPARE(result.reason, QString("Connection timed out"));
    }

    // An answer that does come within the limit is delivered whole.
    void answerWithinTheLimit() {
        HttpConnection request(mService.context());
        request.SetTimeout(10000);
        QSignalSpy completed(&request, &HttpConnection::Completed);
        request.Send("GET", mService.baseUrl().resolved(QUrl("/api/ztvversion")));
        QVERIFY(completed.wait(10000));
        QCOMPARE(completed.first().first().value<RequestResult>().status, 200);
    }
};

QTEST_GUILESS_MAIN(RequestTimeoutsTest)
#include "tst_RequestTimeouts.moc"
