/*
 * Tests the registry of file types: the three registered entries and their order, their names,
 * identifiers and flags, the joined type names, and the file-dialog filters built from them.
 * Register has to run before List is read. A data-driven test then checks which file names the
 * movie type accepts by extension.
 */
#include "base/FileTypes.h"

#include <QtTest>

class TestFileTypes : public QObject {
    Q_OBJECT
private slots:
    void definitions() {
        // Register is called before List so the list is filled.
        FileTypes::Register();
        const auto& list = FileTypes::List();
        QCOMPARE(list.size(), 3);
        // The movie type comes first, followed by the two playlist types.
        QCOMPARE(list[0], &FileTypes::AllMovieTypes());
        QCOMPARE(list[1]->Name, QString("ZUNO TV Playlist"));
        QCOMPARE(list[2]->Identifier, QString("com.brenlow.reelmont-reelmontplaylist"));
        QCOMPARE(FileTypes::ReelmontPlaylist().MacType, QString("RMPL"));
        QVERIFY(FileTypes::AllMovieTypes().Imported);
        QVERIFY(!FileTypes::ZUNOTVPlaylist().Imported);
        // Names are joined with ";" in list order, and Join keeps the order it is given instead of
        // sorting.
        QCOMPARE(FileTypes::All(), QString("All Movie Types;ZUNO TV Playlist;Reelmont Playlist"));
        QCOMPARE(FileTypes::Join({&FileTypes::ReelmontPlaylist(), &FileTypes::ZUNOTVPlaylist()}),
                 QString("Reelmont Playlist;ZUNO TV Playlist"));
        // The movie list repeats ten entries; as a set it has 28.
        QCOMPARE(FileTypes::AllMovieTypes().Suffixes().size(), 28);
        // A single type gives one filter. Two types add a leading filter that combines all their
        // suffixes, with each type's own filter after it.
        QCOMPARE(FileTypes::DialogFilters("Reelmont Playlist"),
                 QStringList{"Reelmont Playlist (*.rmpl)"});
        QCOMPARE(FileTypes::DialogFilters("Reelmont Playlist;ZUNO TV Playlist"),
                 (QStringList{"All Supported Files (*.rmpl *.ztvp)", "Reelmont Playlist (*.rmpl)",
                              "ZUNO TV Playlist (*.ztvp)"}));
    }

    void movieMatching_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("movie");
        QTest::newRow("mp4") << "/a/clip.mp4" << true;
        // Matching ignores case.
        QTest::newRow("upper case") << "/a/CLIP.MOV" << true;
        QTest::newRow("m4v") << "x.m4v" << true;
        QTest::newRow("matroska") << "x.mkv" << false;
        QTest::newRow("playlist") << "x.rmpl" << false;
        // "mp4" here is the file name, not an extension, so it does not match.
        QTest::newRow("no extension") << "/a/mp4" << false;
        // A trailing dot leaves an empty extension, which matches nothing.
        QTest::newRow("dot only") << "/a/clip." << false;
    }
    void movieMatching() {
        QFETCH(QString, name);
        QFETCH(bool, movie);
        QCOMPARE(FileTypes::AllMovieTypes().matches(name), movie);
    }
};

QTEST_GUILESS_MAIN(TestFileTypes)
#include "tst_FileTypes.moc"
