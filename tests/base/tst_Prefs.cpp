#include "base/Prefs.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

class TestPrefs : public QObject {
    Q_OBJECT

    QString file() const { return Prefs::FolderFor("Reelmont") + "/Reelmont.prefs"; }
    void writeFile(const QByteArray& bytes) {
        QDir().mkpath(Prefs::FolderFor("Reelmont"));
        QFile f(file());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

private slots:
    void init() {
        QDir(Prefs::FolderFor("Reelmont")).removeRecursively();
        QVERIFY(!QFile::exists(file()));
    }

    void firstRunCreatesFolderAndSaveCreatesFile() {
        Prefs prefs("Reelmont");
        QVERIFY(!prefs.Save()); // no Load yet: nothing touches the disk
        QVERIFY(!QDir(Prefs::FolderFor("Reelmont")).exists());
        QVERIFY(!prefs.Load());
        QVERIFY(QDir(Prefs::FolderFor("Reelmont")).exists());
        QVERIFY(!QFile::exists(file()));
        QVERIFY(prefs.Get(PrefKey::Playlist).isNull());
        QVERIFY(!prefs.table().contains("playlist")); // reading does not add the key
        QVERIFY(prefs.Save());
        QVERIFY(QFile::exists(file()));
        // The store holds the service tokens: owner only.
        QCOMPARE(QFile::permissions(file()) & 0x0077, QFileDevice::Permissions());
    }

    // The file's member names are the store's format: a renamed key would lose a stored value.
    void keyNamesAreTheFileMembers() {
        QStringList names;
        for (const PrefKey key : AllPrefKeys())
            names << PrefKeyName(key);
        QCOMPARE(names, QStringList({"eula_agree", "access_token", "refresh_token", "name",
                                     "userid", "playlist", "autoplay", "winTop", "winLeft",
                                     "winWidth", "winHeight"}));
    }

    void valuesKeepTheirTypes() {
        Prefs prefs("Reelmont");
        prefs.Load();
        prefs.Set(PrefKey::EulaAgree, true);
        prefs.Set(PrefKey::Autoplay, false);
        prefs.Set(PrefKey::AccessToken, "tok&=+%");
        prefs.Set(PrefKey::UserId, "42");
        prefs.Set(PrefKey::WinLeft, -1280);
        prefs.Set(PrefKey::WinWidth, qint64(5000000000));
        prefs.Set(PrefKey::Name, "first");
        prefs.Set(PrefKey::Name, "Smile & Co");       // the last value wins
        prefs.Set(PrefKey::RefreshToken, QVariant()); // kept with no value
        QVERIFY(prefs.Save());

        QFile f(file());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray raw = f.readAll();
        QVERIFY(!raw.contains('\n')); // compact
        QCOMPARE(raw.count("\"name\""), 1);
        const QJsonObject o = QJsonDocument::fromJson(raw).object();
        QVERIFY(o.value("refresh_token").isNull());
        QVERIFY(o.contains("refresh_token"));

        Prefs again("Reelmont");
        QVERIFY(again.Load());
        QCOMPARE(again.Get(PrefKey::EulaAgree).typeId(), QMetaType::Bool);
        QCOMPARE(again.Get(PrefKey::EulaAgree).toBool(), true);
        QCOMPARE(again.Get(PrefKey::Autoplay).toBool(), false);
        QCOMPARE(again.Get(PrefKey::AccessToken).toString(), QString("tok&=+%"));
        QCOMPARE(again.Get(PrefKey::UserId).typeId(), QMetaType::QString);
        QCOMPARE(again.Get(PrefKey::WinLeft).typeId(), QMetaType::LongLong);
        QCOMPARE(again.Get(PrefKey::WinLeft).toLongLong(), -1280);
        QCOMPARE(again.Get(PrefKey::WinWidth).toLongLong(), qint64(5000000000));
        QCOMPARE(again.Get(PrefKey::Name).toString(), QString("Smile & Co"));
        QVERIFY(again.Get(PrefKey::RefreshToken).isNull());
        QVERIFY(!again.HasValue(PrefKey::RefreshToken));
    }

    void badFilesLoadAsEmpty_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("loads");
        QTest::newRow("empty object") << QByteArray("{}") << true;
        QTest::newRow("array") << QByteArray("[1,2]") << true;
        QTest::newRow("malformed") << QByteArray("{\"eula_agree\": tr") << false;
        QTest::newRow("empty file") << QByteArray() << false;
        QTest::newRow("not utf-8") << QByteArray("\xff\xfe\x00{\x01", 5) << false;
        QTest::newRow("nested values") << QByteArray("{\"a\":{\"b\":1},\"c\":[1]}") << true;
        const QByteArray head("{\"eula_agree\":true,\"pad\":\"");
        const QByteArray tail("\"}");
        QTest::newRow("over the size cap")
            << head + QByteArray(Prefs::MaxFileSize + 1 - head.size() - tail.size(), 'x') + tail
            << false;
    }
    void badFilesLoadAsEmpty() {
        QFETCH(QByteArray, content);
        QFETCH(bool, loads);
        writeFile(content);
        Prefs prefs("Reelmont");
        QCOMPARE(prefs.Load(), loads);
        QVERIFY(prefs.Get(PrefKey::EulaAgree).isNull());
        // The next save replaces whatever was there with a valid object.
        prefs.Set(PrefKey::Autoplay, true);
        QVERIFY(prefs.Save());
        QFile f(file());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QJsonParseError err{};
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
        QCOMPARE(err.error, QJsonParseError::NoError);
        QVERIFY(doc.isObject());
        QCOMPARE(doc.object().value("autoplay").toBool(), true);
    }

    void malformedFileKeepsTableInMemory() {
        Prefs prefs("Reelmont");
        prefs.Load();
        prefs.Set(PrefKey::Name, "kept");
        writeFile("{oops");
        QVERIFY(!prefs.Load());
        QCOMPARE(prefs.Get(PrefKey::Name).toString(), QString("kept"));
    }

    void failedSaveReportsFalse() {
        // A folder where the file should be: the save cannot succeed.
        Prefs prefs("Reelmont");
        prefs.Load();
        QVERIFY(QDir().mkpath(file()));
        QVERIFY(!prefs.Save());
    }
};

QTEST_GUILESS_MAIN(TestPrefs)
#include "tst_Prefs.moc"
