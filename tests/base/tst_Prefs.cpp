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
        QFile::remove(Prefs::FolderFor("Reelmont")); // left by a failed case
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
        QCOMPARE(names,
                 QStringList({"eula_agree", "access_token", "refresh_token", "name", "userid",
                              "playlist", "autoplay", "winTop", "winLeft", "winWidth", "winHeight",
                              "opening_hours", "tv_cec", "follow_playlist"}));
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

    // A failed save says which file and what went wrong; root writes through permissions, so
    // the failures are made with a folder where a file should be and a file where a folder
    // should be.
    void failedSaveSaysWhy_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("says");
        QTest::newRow("a folder by the file's name") << "file is a folder"
                                                     << "directory";
        QTest::newRow("a file by the folder's name") << "folder is a file"
                                                     << "Not a directory";
        QTest::newRow("never loaded") << "no load"
                                      << "never loaded";
    }
    void failedSaveSaysWhy() {
        QFETCH(QString, fault);
        QFETCH(QString, says);
        Prefs prefs("Reelmont");
        if (fault == "file is a folder") {
            prefs.Load();
            QVERIFY(QDir().mkpath(file()));
        } else if (fault == "folder is a file") {
            QVERIFY(QDir().mkpath(QFileInfo(Prefs::FolderFor("Reelmont")).path()));
            QFile plain(Prefs::FolderFor("Reelmont"));
            QVERIFY(plain.open(QIODevice::WriteOnly));
            plain.close();
            prefs.Load();
        }
        const Outcome<void> saved = prefs.Save();
        QVERIFY(!saved);
        QVERIFY2(saved.Error().contains(says), qPrintable(saved.Error()));
        if (fault != "no load")
            QVERIFY2(saved.Error().contains(QDir::toNativeSeparators(file())),
                     qPrintable(saved.Error()));
    }

    // Writes taken at different times may finish out of order (one in the background, the
    // quit-time save on the interface thread): the older table never replaces the newer one.
    void anEarlierWriteNeverReplacesALaterOne() {
        Prefs prefs("Reelmont");
        prefs.Load();
        prefs.Set(PrefKey::Name, "older");
        const Prefs::PendingWrite older = prefs.PrepareSave();
        prefs.Set(PrefKey::Name, "newer");
        QVERIFY(prefs.Save());
        QVERIFY(older.Write());
        Prefs again("Reelmont");
        QVERIFY(again.Load());
        QCOMPARE(again.Get(PrefKey::Name).toString(), QString("newer"));
    }

    // The listener hears real changes only: the playlist stored again unchanged at every
    // selection change, or an int stored again as the integer it became, is no change.
    void onlyRealChangesAreHeard() {
        Prefs prefs("Reelmont");
        prefs.Load();
        int heard = 0;
        prefs.SetChangeListener([&heard] { ++heard; });
        prefs.Set(PrefKey::Playlist, "1\ta");
        prefs.Set(PrefKey::Playlist, "1\ta");
        prefs.Set(PrefKey::WinTop, 10);
        prefs.Set(PrefKey::WinTop, qint64(10));
        QCOMPARE(heard, 2);
        prefs.Set(PrefKey::Autoplay, false);
        prefs.Set(PrefKey::Autoplay, 0); // another type: stored as given
        prefs.Set(PrefKey::AccessToken, QVariant());
        prefs.Set(PrefKey::AccessToken, QVariant());
        prefs.Set(PrefKey::AccessToken, "t");
        QCOMPARE(heard, 6);
    }
};

QTEST_GUILESS_MAIN(TestPrefs)
#include "tst_Prefs.moc"
