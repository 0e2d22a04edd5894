// What the service's side of a connection may not do to the program: send a request and its
// secrets to another origin by a redirect, feed it an answer without end, make a write happen
// twice by dropping the connection, or take the system's certificates away by adding one more.
#include "base/ServiceSettings.h"
#include "choosers/ChooserLists.h"
#include "choosers/CloudPlaylists.h"
#include "net/HttpConnection.h"
#include "net/ServiceRequest.h"
#include "playback/GetVideoFiles.h"
#include "playlist/PlaylistFiles.h"
#include "support/DemoService.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QByteArray kToken = "Bearer tok-that-stays-home";
const QString kSecret = QStringLiteral("client-secret-that-stays-home");
const QString kPassword = QStringLiteral("password-that-stays-home");
} // namespace

class ServiceBoundariesTest : public QObject {
    Q_OBJECT
    DemoService mService;

    // Sends and waits for the one result.
    static RequestResult Run(HttpConnection& connection, const QByteArray& method, const QUrl& url,
                             int timeoutMs = 15000) {
        QSignalSpy completed(&connection, &HttpConnection::Completed);
        connection.Send(method, url);
        if (!completed.wait(timeoutMs))
            return RequestResult::Failure(QStringLiteral("no result in time"), -1);
        return completed.first().first().value<RequestResult>();
    }
    QUrl At(const QString& path) const { return mService.baseUrl().resolved(QUrl(path)); }
    QUrl OnSecondPort(const QString& pathAndQuery) const {
        return QUrl(
            QStringLiteral("https://127.0.0.1:%1%2").arg(mService.secondPort()).arg(pathAndQuery));
    }
    bool Redirect(const QString& method, const QString& path, int status, const QString& to) {
        return mService.setOverride(QJsonObject{{"method", method},
                                                {"path", path},
                                                {"status", status},
                                                {"body", QString()},
                                                {"headers", QJsonObject{{"Location", to}}}});
    }

private slots:
    void initTestCase() {
        QVERIFY2(mService.start(QDir::homePath()), qPrintable(mService.errorString()));
        QVERIFY(mService.secondPort() > 0);
    }
    void init() { QVERIFY(mService.reset()); }

    // The bearer token and the sign-in form go to the service's origin only: a redirect to
    // another host, port or scheme is a failure, and nothing reaches the other end.
    void secretsDoNotFollowRedirects_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("target"); // PORT, SECOND: the stand-in's two ports
        for (const QString& origin : {u"https://localhost:PORT"_qs, u"https://127.0.0.1:SECOND"_qs,
                                      u"http://127.0.0.1:PORT"_qs}) {
            QTest::addRow("token on GET, 302 to %s", qPrintable(origin))
                << "GET"
                << "/api/list-edu" << 302 << origin + QStringLiteral("/api/list-edu");
            QTest::addRow("sign-in form, 307 to %s", qPrintable(origin))
                << "POST"
                << "/oauth/token" << 307 << origin + QStringLiteral("/oauth/token");
            QTest::addRow("write, 308 to %s", qPrintable(origin))
                << "PUT"
                << "/api/user-playlist/5001" << 308
                << origin + QStringLiteral("/api/user-playlist/5001");
        }
    }
    void secretsDoNotFollowRedirects() {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, target);
        const QString location =
            QString(target)
                .replace(QStringLiteral("SECOND"), QString::number(mService.secondPort()))
                .replace(QStringLiteral("PORT"), QString::number(mService.port()));
        QVERIFY(Redirect(method, path, status, location));

        HttpConnection request(mService.context());
        request.SetRequestHeader("Authorization", kToken);
        if (method == QLatin1String("POST"))
            ServiceRequest::SetFormContent(request, {{"grant_type", "password"},
                                                     {"client_id", "2"},
                                                     {"client_secret", kSecret},
                                                     {"username", "demo@example"},
                                                     {"password", kPassword}});
        else if (method == QLatin1String("PUT"))
            request.SetRequestContent(R"({"content":"x"})", "application/json");
        const RequestResult result = Run(request, method.toLatin1(), At(path));
        QVERIFY(!result.answered);
        QVERIFY2(result.reason.contains(u"another address"), qPrintable(result.reason));
        QVERIFY2(result.reason.contains(QUrl(location).host()), qPrintable(result.reason));
        const QJsonArray log = mService.requestLog();
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.first()[u"port"].toInt(), mService.port());
        QCOMPARE(log.first()[u"headers"][u"Host"].toString(), mService.host());
    }

    // Within the origin a redirect is followed, with its headers.
    void sameOriginRedirectIsFollowed_data() {
        QTest::addColumn<QString>("location");
        QTest::newRow("relative") << "/api/list-greeting";
        QTest::newRow("absolute, port spelled out") << "https://127.0.0.1:%1/api/list-greeting";
    }
    void sameOriginRedirectIsFollowed() {
        QFETCH(QString, location);
        QString access;
        QVERIFY(mService.signIn(&access, nullptr));
        QVERIFY(Redirect("GET", "/api/list-edu", 302,
                         location.contains(u"%1") ? location.arg(mService.port()) : location));
        HttpConnection request(mService.context());
        request.SetRequestHeader("Authorization", "Bearer " + access.toUtf8());
        const RequestResult result = Run(request, "GET", At("/api/list-edu"));
        QVERIFY2(result.IsOK(), qPrintable(result.reason));
        QVERIFY(result.body.contains("greeting-happy-holidays"));
        // Qt sends a GET once more when a reused keep-alive connection closes under it, so the
        // first path may be logged twice; what counts is that the redirect was followed, once.
        QStringList paths = mService.requestedPaths("/api/");
        paths.removeDuplicates();
        QCOMPARE(paths, QStringList({"/api/list-edu", "/api/list-greeting"}));
        QCOMPARE(mService.requestedPaths("/api/list-greeting").size(), 1);
    }

    // A video carries no secret but its signed address: it may move to other https hosts
    // (signed storage links do), never to plain http.
    void downloadFollowsHttpsRedirectsOnly() {
        QString access;
        QVERIFY(mService.signIn(&access, nullptr));
        const DemoService::Reply sas = mService.request(
            "GET", "/api/sas-token", {}, {{"Authorization", "Bearer " + access.toUtf8()}});
        QCOMPARE(sas.status, 200);
        const QString file = QStringLiteral("/zunotv/education/1080p/gum-disease-health.mp4");
        QTemporaryDir folder;

        // Another path there: overrides apply on both ports.
        const QString moved = QStringLiteral("/zunotv/education/1080p/gum-disease-health-en.mp4");
        QVERIFY(Redirect(
            "GET", file, 302,
            OnSecondPort(moved + QString::fromUtf8(sas.body)).toString(QUrl::FullyEncoded)));
        {
            GetVideoFiles download(mService.context());
            download.Start(At(file), folder.filePath("a.mp4"));
            QSignalSpy completed(&download, &HttpConnection::Completed);
            QVERIFY(completed.wait(30000));
            const auto result = completed.first().first().value<RequestResult>();
            QVERIFY2(result.IsOK(), qPrintable(result.reason + QString::number(result.status)));
            QVERIFY(QFileInfo(folder.filePath("a.mp4")).size() > 1000);
            const QJsonArray log = mService.requestLog();
            QCOMPARE(log.last()[u"path"].toString(), moved);
            QCOMPARE(log.last()[u"port"].toInt(), mService.secondPort());
            // The other host gets no credential of ours: only what its own address carries.
            const QJsonObject headers = log.last()[u"headers"].toObject();
            QVERIFY(!headers.contains(u"Authorization") && !headers.contains(u"Cookie"));
        }

        QVERIFY(Redirect("GET", file, 302,
                         QStringLiteral("http://127.0.0.1:%1%2").arg(mService.port()).arg(file)));
        GetVideoFiles download(mService.context());
        download.Start(At(file), folder.filePath("b.mp4"));
        QSignalSpy completed(&download, &HttpConnection::Completed);
        QVERIFY(completed.wait(30000));
        const auto result = completed.first().first().value<RequestResult>();
        QVERIFY(!result.answered);
        QVERIFY2(result.reason.contains(u"another address"), qPrintable(result.reason));
        QVERIFY(!QFileInfo::exists(folder.filePath("b.mp4")));
        QVERIFY(!QFileInfo::exists(folder.filePath("b.mp4.part")));
    }

    // An answer past the limit ends the request as soon as the limit is passed, announced or
    // not; one at the limit is read whole.
    void answerSizeIsCapped_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("announced");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("at the limit") << HttpConnection::MaxAnswerBytes << true << true;
        QTest::newRow("one byte past, announced")
            << HttpConnection::MaxAnswerBytes + 1 << true << false;
        QTest::newRow("one byte past, read to the end")
            << HttpConnection::MaxAnswerBytes + 1 << false << false;
        // Read whole before the check, this would take seconds and as many bytes of memory.
        QTest::newRow("endless, unannounced") << qint64(1) << false << false;
    }
    void answerSizeIsCapped() {
        QFETCH(qint64, size);
        QFETCH(bool, announced);
        QFETCH(bool, accepted);
        if (size == 1)
            size = qint64(1) << 30;
        QVERIFY(mService.setOverride(QJsonObject{{"path", "/api/list-edu"},
                                                 {"status", 200},
                                                 {"body_bytes", size},
                                                 {"no_length", !announced}}));
        HttpConnection request(mService.context());
        QElapsedTimer clock;
        clock.start();
        const RequestResult result = Run(request, "GET", At("/api/list-edu"), 20000);
        if (accepted) {
            QVERIFY2(result.IsOK(), qPrintable(result.reason));
            QCOMPARE(result.body.size(), size);
            return;
        }
        QVERIFY(!result.answered);
        QVERIFY(result.body.isEmpty());
        QCOMPARE(result.reason, QStringLiteral("The server's answer is larger than 4 MiB; it "
                                               "was not read."));
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    }

    // An answer that broke off is no answer: cut short by the connection closing, or stopped
    // by Qt's guard against a small compressed body that unpacks to gigabytes. A whole error
    // answer stays an answer, with its status and body.
    void brokenAnswersAreFailures_data() {
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<int>("status"); // 0: a failure
        QTest::newRow("200 cut short")
            << QJsonObject{{"status", 200}, {"body_bytes", 200000}, {"cut_after_bytes", 1000}} << 0;
        QTest::newRow("500 cut short")
            << QJsonObject{{"status", 500}, {"body_bytes", 200000}, {"cut_after_bytes", 1000}} << 0;
        QTest::newRow("gzip bomb")
            << QJsonObject{{"status", 200}, {"body_bytes", 256 << 20}, {"gzip", true}} << 0;
        QTest::newRow("whole 404")
            << QJsonObject{{"status", 404}, {"body", "{\"message\":1}"}} << 404;
        QTest::newRow("whole 418")
            << QJsonObject{{"status", 418}, {"body", "{\"message\":1}"}} << 418;
        QTest::newRow("whole 503")
            << QJsonObject{{"status", 503}, {"body", "{\"message\":1}"}} << 503;
    }
    void brokenAnswersAreFailures() {
        QFETCH(QJsonObject, rule);
        QFETCH(int, status);
        rule.insert("path", "/api/list-edu");
        QVERIFY(mService.setOverride(rule));
        HttpConnection request(mService.context());
        const RequestResult result = Run(request, "GET", At("/api/list-edu"), 60000);
        if (status == 0) {
            QVERIFY2(!result.answered, qPrintable(QString::number(result.status)));
            QVERIFY(!result.reason.isEmpty());
            return;
        }
        QVERIFY2(result.answered, qPrintable(result.reason));
        QCOMPARE(result.status, status);
        QCOMPARE(result.body, QByteArray("{\"message\":1}"));
    }

    // A write whose connection drops once the body is in reaches the service once, and the
    // caller hears that it failed.
    void droppedWriteIsNotSentAgain_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("POST") << "POST"
                              << "/api/user-playlist"
                              << QByteArray(R"({"name":"n","content":"c"})");
        QTest::newRow("PUT") << "PUT"
                             << "/api/user-playlist/5001" << QByteArray(R"({"content":"c"})");
        QTest::newRow("DELETE") << "DELETE"
                                << "/api/user-playlist/5001" << QByteArray();
        QTest::newRow("sign-in form")
            << "POST"
            << "/oauth/token" << QByteArray("grant_type=refresh_token&refresh_token=r");
    }
    void droppedWriteIsNotSentAgain() {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        // Every attempt is dropped: the log counts them.
        QVERIFY(mService.setOverride(method, path, -1, {}, 0, true));
        // A connection that has served a request before is the case Qt retries first.
        HttpConnection warm(mService.context());
        QVERIFY(Run(warm, "GET", At("/api/ztvversion")).IsOK());

        HttpConnection request(mService.context());
        request.SetRequestHeader("Authorization", kToken);
        if (!body.isEmpty())
            request.SetRequestContent(body, "application/json");
        const RequestResult result = Run(request, method.toLatin1(), At(path));
        QVERIFY(!result.answered);
        QVERIFY2(!result.reason.isEmpty(), qPrintable(result.reason));
        QCOMPARE(mService.requestedPaths(path), QStringList{path});
    }

    // Playlist text from the service is bounded like a playlist file: at the row limit it is
    // taken, one line more refuses the answer (premade) or the list (cloud).
    void servicePlaylistsHaveTheFileLimits_data() {
        QTest::addColumn<qsizetype>("lines");
        QTest::addColumn<bool>("taken");
        QTest::newRow("at the limit") << PlaylistFiles::MaxLines << true;
        QTest::newRow("one line more") << PlaylistFiles::MaxLines + 1 << false;
    }
    void servicePlaylistsHaveTheFileLimits() {
        QFETCH(qsizetype, lines);
        QFETCH(bool, taken);
        // Line ends as JSON escapes: small enough to fit within the answer limit.
        const QByteArray content = QByteArray("\\n").repeated(lines);
        QCOMPARE(
            ChooserLists::PlaylistContent(R"([{"id":1,"name":"p","content":")" + content + R"("}])")
                .Ok(),
            taken);
        QCOMPARE(CloudPlaylists::ReadPlaylists(R"([{"id":1,"name":"p","content":")" + content +
                                               R"(","updated_at":null}])")
                     .Ok(),
                 taken);
    }

    // The settings' CA file adds to the system's certificates; it does not replace them.
    void extraCaAddsToTheSystemStore() {
        const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
        if (system.isEmpty())
            QSKIP("This machine has no system certificates");
        QVERIFY(!mService.context().settings.extraCertificates.isEmpty());
        QNetworkRequest request(At("/api/ztvversion"));
        HttpConnection::PrepareRequest(request, mService.context().settings);
        const QList<QSslCertificate> trusted = request.sslConfiguration().caCertificates();
        for (const QSslCertificate& certificate : mService.context().settings.extraCertificates)
            QVERIFY(trusted.contains(certificate));
        for (const QSslCertificate& certificate : system)
            QVERIFY2(trusted.contains(certificate), qPrintable(certificate.subjectDisplayName()));
        // And the stand-in, known through the extra file only, is still reached.
        HttpConnection check(mService.context());
        QVERIFY(Run(check, "GET", At("/api/ztvversion")).IsOK());
    }
};

QTEST_GUILESS_MAIN(ServiceBoundariesTest)
#include "tst_ServiceBoundaries.moc"
