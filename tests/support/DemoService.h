#pragma once

#include "base/ServiceContext.h"
#include "support/TestPrefs.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QProcess>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QUrl>

class QNetworkAccessManager;

// Runs the service stand-in (tools/demo-service/reelmont-demo-service) for one test: on a free
// port, with its data under the test's home, and the program's service settings written to
// homeDir/.config/Reelmont/service.json. Every call is synchronous (test code only). The
// process ends with this object, and by itself if the test process dies.
class DemoService : public QObject {
    Q_OBJECT
public:
    struct Reply {
        int status = 0; // 0 when no HTTP answer arrived
        QByteArray body;
        QString error; // empty on success at the network level
    };

    explicit DemoService(QObject* parent = nullptr);
    ~DemoService() override;

    // Starts the stand-in and waits (with a deadline) for its ready line, then reads the
    // settings file it wrote into context(). `port`:
    // a free one when 0; the port of an earlier run starts it again where the program knew it.
    bool start(const QString& homeDir, int port = 0);
    void stop();
    bool isRunning() const;
    QString errorString() const { return mError; }

    int port() const { return mPort; }
    QString caFile() const { return mCaFile; }
    QString email() const { return mEmail; }
    QString password() const { return mPassword; }
    QString host() const; // "127.0.0.1:PORT"
    QUrl baseUrl() const; // "https://127.0.0.1:PORT"
    // The same stand-in on a second port: another origin with the same certificate. Its
    // requests are logged with the rest, their "port" member telling them apart.
    int secondPort() const { return mSecondPort; }
    QString settingsFile() const { return mSettingsFile; }
    // What a test hands the parts it builds: the settings pointing at this stand-in and the test
    // program's store (TestPrefs). It lives as long as this object; a test may change it (an
    // unreachable host) and every part sees that.
    ServiceContext& context() { return mContext; }
    QString dataDir() const { return mDataDir; }
    // Trusts the stand-in's CA, for a test's own requests.
    QSslConfiguration sslConfiguration() const { return mSsl; }

    // Steering (see tools/demo-service/README.md). `status` < 0 sends no status: the request is
    // then only delayed and/or dropped and otherwise answered as usual. `times` < 0: always.
    // Qt resends a request once when a reused connection closes unanswered, so a `drop` that
    // the program must see needs `times` < 0 (or 2 or more).
    bool setOverride(const QString& method, const QString& path, int status,
                     const QString& body = {}, int delayMs = 0, bool drop = false, int times = -1);
    // The full override object, for members the short form lacks ("content_type").
    bool setOverride(const QJsonObject& rule);
    bool reset();
    QJsonArray requestLog();
    // The paths of logged requests that start with `prefix`, in order.
    QStringList requestedPaths(const QString& prefix);
    bool clearLog();
    bool expireAccess();
    // What the YouTube player page raises before it plays (see the stand-in's README: "alert",
    // "confirm", "prompt", "frame", ...); empty for none. A reset clears it.
    bool setYouTubeDialogs(const QStringList& dialogs);
    bool revokeAll();

    // Requests of the tests themselves to the stand-in.
    Reply request(const QByteArray& method, const QString& pathAndQuery,
                  const QByteArray& body = {},
                  const QList<QPair<QByteArray, QByteArray>>& headers = {}, int timeoutMs = 15000);
    // Password grant for an account (the demo account by default); false when refused.
    bool signIn(QString* accessToken, QString* refreshToken, const QString& email = {},
                const QString& password = {});

private:
    bool control(const QByteArray& method, const QString& path, const QJsonObject& payload = {},
                 QByteArray* answer = nullptr);
    bool fail(const QString& reason);

    QProcess mProcess;
    QNetworkAccessManager* mNetwork = nullptr;
    QSslConfiguration mSsl;
    QString mError;
    QString mDataDir;
    QString mSettingsFile;
    ServiceContext mContext;
    QString mCaFile;
    QString mControlToken;
    QString mEmail;
    QString mPassword;
    int mPort = 0;
    int mSecondPort = 0;
};
