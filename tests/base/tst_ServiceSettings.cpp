/*
 * Checks how ServiceSettings::FromFile reads one JSON settings file in the temp folder. Named
 * string members override the defaults and a named extra CA file is loaded as certificates. A
 * missing file, bad JSON, wrong types, blank strings, an oversized file or a pipe leave the
 * defaults. Every case shares the one path, which write truncates and refills before each read.
 * The last case checks that ServiceContext reads the file at the default path under the home
 * folder.
 */
#include "base/ServiceContext.h"
#include "base/SystemLog.h"
#include "support/TestPrefs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>
#include <sys/stat.h>

class TestServiceSettings : public QObject {
    Q_OBJECT

    QString path() const { return QDir::tempPath() + "/service.json"; }
    // Truncate matters: a shorter content written after a longer one must not keep the earlier
    // tail. A failed QVERIFY here returns only from this helper, not from the calling test.
    void write(const QByteArray& bytes) {
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

private slots:
    void missingFileGivesDefaults() {
        // Removed so that a file left by an earlier case is not read as settings.
        QFile::remove(path());
        const ServiceSettings s = ServiceSettings::FromFile(path());
        const ServiceSettings d = ServiceSettings::defaults();
        QCOMPARE(s.serviceHost, d.serviceHost);
        QCOMPARE(s.assetHost, d.assetHost);
        QCOMPARE(s.oembedHost, QString("www.youtube.com"));
        QCOMPARE(s.clientSecret, QString("Qe3Ac3Hs2La5Gw2Cn4Fy6Ha8Wt5Jn0Vn1Jg3Pf3X"));
        // No extra certificate file is used unless one is named.
        QVERIFY(s.extraCaFile.isEmpty());
    }

    void eachMemberOverrides() {
        // The "unknown" member, holding an array, is ignored and does not stop the named members
        // from counting.
        write(R"({"service_host":"127.0.0.1:8443","asset_host":"127.0.0.1:9000",
                  "oembed_host":"127.0.0.1:9001","client_secret":"s3cret","unknown":[1,2]})");
        const ServiceSettings s = ServiceSettings::FromFile(path());
        QCOMPARE(s.serviceHost, QString("127.0.0.1:8443"));
        QCOMPARE(s.assetHost, QString("127.0.0.1:9000"));
        QCOMPARE(s.oembedHost, QString("127.0.0.1:9001"));
        QCOMPARE(s.clientSecret, QString("s3cret"));
    }

    void extraCaIsRead() {
        const QString dir = QDir::tempPath();
        QProcess openssl;
        // Makes a self-signed certificate with the openssl tool, so the test needs it on the path;
        // key generation can be slow, hence the long wait.
        openssl.start("openssl",
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                       "/CN=Test CA", "-keyout", dir + "/ca.key", "-out", dir + "/ca.pem"});
        QVERIFY(openssl.waitForFinished(60000));
        QCOMPARE(openssl.exitCode(), 0);
        write(QString(R"({"extra_ca_file":"%1"})").arg(dir + "/ca.pem").toUtf8());
        const ServiceSettings s = ServiceSettings::FromFile(path());
        QCOMPARE(s.extraCaFile, dir + "/ca.pem");
        QCOMPARE(s.extraCertificates.size(), 1);
        // A file naming only the CA still leaves the hosts at their defaults.
        QCOMPARE(s.serviceHost, ServiceSettings::defaults().serviceHost);

        // Only the one regular file named is read: not a folder holding it, nor a bare name
        // looked for from the working folder.
        const QString before = QDir::currentPath();
        // The working folder holds ca.pem, so a name resolved against it, or "ca.pem/" read as the
        // file despite its slash, would find a certificate and fail the check.
        QVERIFY(QDir::setCurrent(dir));
        for (const QString& other : {dir, QString("ca.pem/"), QString("missing.pem")}) {
            write(QString(R"({"extra_ca_file":"%1"})").arg(other).toUtf8());
            QVERIFY2(ServiceSettings::FromFile(path()).extraCertificates.isEmpty(),
                     qPrintable(other));
        }
        // Restored so that later cases resolve relative paths as before.
        QDir::setCurrent(before);
    }

    void badFilesGiveDefaults_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("malformed") << QByteArray("{\"service_host\": ");
        QTest::newRow("array") << QByteArray("[\"service_host\"]");
        QTest::newRow("wrong types") << QByteArray("{\"service_host\": 5, \"asset_host\": null}");
        QTest::newRow("empty strings") << QByteArray("{\"service_host\": \"  \"}");
        // Includes a NUL byte, so the explicit length of 3 is needed.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe", 3);
    }
    void badFilesGiveDefaults() {
        QFETCH(QByteArray, content);
        write(content);
        const ServiceSettings s = ServiceSettings::FromFile(path());
        QCOMPARE(s.serviceHost, ServiceSettings::defaults().serviceHost);
        QCOMPARE(s.assetHost, ServiceSettings::defaults().assetHost);
    }

    // The file is read in pieces up to its limit: at the limit it counts, one byte past it (even
    // when the bytes within the limit make sense alone) or a pipe gives the defaults and a line
    // in the log, without waiting on the pipe.
    void sizeLimitAndFileKind_data() {
        // A size of 0 selects the pipe case instead of a file of that size.
        QTest::addColumn<qint64>("size"); // 0: a named pipe
        QTest::addColumn<bool>("read");
        QTest::newRow("at the limit") << ServiceSettings::MaxFileSize << true;
        QTest::newRow("one byte past") << ServiceSettings::MaxFileSize + 1 << false;
        QTest::newRow("named pipe") << qint64(0) << false;
    }
    void sizeLimitAndFileKind() {
        QFETCH(qint64, size);
        QFETCH(bool, read);
        QFile::remove(path());
        if (size == 0) {
            // Nothing ever opens the other end of this pipe.
            QCOMPARE(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
        } else {
            QByteArray bytes = R"({"service_host":"127.0.0.1:8443"})";
            // Pads the 33-byte object with spaces to exactly size bytes. Trailing whitespace is
            // valid JSON, so the one-past case fails only on its size.
            write(bytes + QByteArray(size - bytes.size(), ' '));
        }
        // Capture covers just the read, so log lines from setup are not counted; it is switched
        // off before the checks.
        SystemLog::SetCapture(true);
        SystemLog::ClearCaptured();
        const ServiceSettings s = ServiceSettings::FromFile(path());
        SystemLog::SetCapture(false);
        // Removed before the checks, so a failing compare still leaves no pipe behind for the next
        // case.
        QFile::remove(path());
        QCOMPARE(s.serviceHost,
                 read ? QString("127.0.0.1:8443") : ServiceSettings::defaults().serviceHost);
        QCOMPARE(SystemLog::Captured().size(), read ? 0 : 1);
    }

    void currentReadsTheUserFile() {
        // Makes the parent folder so that the write succeeds on a first run.
        QDir().mkpath(QFileInfo(ServiceSettings::DefaultPath()).path());
        QVERIFY(ServiceSettings::DefaultPath().startsWith(QDir::homePath()));
        QFile f(ServiceSettings::DefaultPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"({"service_host":"localhost:1"})");
        f.close();
        // Nothing names a path here, so the host can only come from the file at DefaultPath.
        QCOMPARE(ServiceContext::FromSettingsFile(TestPrefs::Store()).settings.serviceHost,
                 QString("localhost:1"));
    }
};

QTEST_GUILESS_MAIN(TestServiceSettings)
#include "tst_ServiceSettings.moc"
