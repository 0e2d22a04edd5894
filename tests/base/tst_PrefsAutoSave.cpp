// The store written soon after it changes: one write for a burst, in order, failures logged once.
#include "base/Prefs.h"
#include "base/PrefsAutoSave.h"
#include "base/SystemLog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

class TestPrefsAutoSave : public QObject {
    Q_OBJECT

    static QString file() { return Prefs::FolderFor("Reelmont") + "/Reelmont.prefs"; }
    static QJsonObject onDisk() {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object()
                                           : QJsonObject();
    }

private slots:
    void init() {
        QDir(Prefs::FolderFor("Reelmont")).removeRecursively();
        SystemLog::SetCapture(true);
        SystemLog::ClearCaptured();
    }
    void cleanup() { SystemLog::SetCapture(false); }

    // At the real delay: a burst of changes lands as one write about a second after the first,
    // and storing what is already there starts no write.
    void aBurstIsOneWrite() {
        Prefs prefs("Reelmont");
        prefs.Load();
        PrefsAutoSave autoSave(prefs);
        QSignalSpy written(&autoSave, &PrefsAutoSave::Written);
        QElapsedTimer took;
        took.start();
        for (int row = 1; row <= 200; ++row)
            prefs.Set(PrefKey::Playlist, QString("1\tclip-%1").arg(row));
        prefs.Set(PrefKey::EulaAgree, true);
        QVERIFY(autoSave.IsPending());
        QVERIFY(!QFile::exists(file()));
        QTRY_COMPARE_WITH_TIMEOUT(written.size(), 1, 15000);
        const qint64 ms = took.elapsed();
        QVERIFY2(ms >= 900, qPrintable(QString::number(ms)));
        QCOMPARE(written.first().first().toBool(), true);
        QCOMPARE(onDisk().value("playlist").toString(), QString("1\tclip-200"));
        QCOMPARE(onDisk().value("eula_agree").toBool(), true);

        prefs.Set(PrefKey::Playlist, QString("1\tclip-200"));
        QVERIFY(!autoSave.IsPending());
    }

    // Nobody may be watching: a failing write goes to the log once, with the file and the
    // reason, and again only after a write has succeeded in between.
    void aFailureIsLoggedOnce() {
        Prefs prefs("Reelmont");
        prefs.Load();
        PrefsAutoSave autoSave(prefs, 20);
        QSignalSpy written(&autoSave, &PrefsAutoSave::Written);
        const auto change = [&prefs, &written](int n) {
            prefs.Set(PrefKey::UserId, QString::number(n));
            return QTest::qWaitFor([&] { return written.size() == n; }, 10000);
        };
        QVERIFY(QDir().mkpath(file())); // a folder where the file goes
        QVERIFY(change(1));
        QVERIFY(change(2));
        QCOMPARE(written.at(1).first().toBool(), false);
        QCOMPARE(SystemLog::Captured().size(), 1);
        QVERIFY2(SystemLog::Captured().first().contains(QDir::toNativeSeparators(file())),
                 qPrintable(SystemLog::Captured().first()));

        QVERIFY(QDir(file()).removeRecursively());
        QVERIFY(change(3));
        QCOMPARE(written.at(2).first().toBool(), true);
        QCOMPARE(onDisk().value("userid").toString(), QString("3"));
        QFile::remove(file());
        QVERIFY(QDir().mkpath(file()));
        QVERIFY(change(4));
        QCOMPARE(SystemLog::Captured().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestPrefsAutoSave)
#include "tst_PrefsAutoSave.moc"
