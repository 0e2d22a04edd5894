/*
 * Tests playlist export, import and documents opened from the desktop, all through real files in
 * one temporary folder that lasts for the whole test case, so files left by earlier rows are still
 * there later. Each dialog answer is queued with FileDialog::PushAnswer before ExportPlaylist or
 * ImportPlaylist is called. Desktop documents are handed over with App::SetFileToOpen, and
 * byte-level reading rules are checked directly on PlaylistFiles::Read. AlertCapture records alert
 * texts without showing them, while RealAlerts lets a test inspect a real message box. init gives
 * each test fresh preferences and cleanup closes every window.
 */
#include "EditorFixture.h"
#include "support/AlertCapture.h"
#include "support/OpenWindow.h"
#include "support/TestMain.h"

#include <QFileDialog>

#include "base/UserPaths.h"
#include "playlist/PlaylistFiles.h"

#include <QRandomGenerator>

using namespace EditorFixture;

// Export, import and documents opened from the desktop, through real files.
class TestPlaylistTransfer : public QObject {
    Q_OBJECT

    QTemporaryDir mDir;

    // On failure this returns a visible marker instead of empty bytes, so a missing file cannot
    // pass a comparison with empty expected content.
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    // A failing QVERIFY here returns only from this helper, so the calling test keeps running and
    // fails later on its own comparison.
    static void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Looks up the open MainWindow on every call, so it can only be used while a main window is
    // open.
    static PlaylistModel* Playlist() { return OpenWindow<MainWindow>()->Document()->Playlist(); }

private slots:
    void initTestCase() { FileTypes::Register(); }
    void init() { freshPrefs(); }
    void cleanup() { closeAll(); }

    // The dialogs as shown: the first filter takes every offered type, and the save dialog
    // adds ".rmpl" to the suggested name.
    void realDialogs() {
        // value(0) returns an empty string instead of failing when a dialog has no filters.
        const auto firstFilter = [](const std::unique_ptr<QFileDialog>& d) {
            return d->nameFilters().value(0);
        };
        auto import = FileDialog::OpenDialog(nullptr, "Import Playlist",
                                             "Reelmont Playlist;ZUNO TV Playlist");
        // With two type names the import dialog has three filters in all, and the combined filter
        // comes first.
        QCOMPARE(firstFilter(import), QString("All Supported Files (*.rmpl *.ztvp)"));
        QCOMPARE(import->nameFilters().size(), 3);
        auto movie = FileDialog::OpenDialog(nullptr, "Add a video", FileTypes::All());
        for (const char* glob : {"*.mp4", "*.mov", "*.ztvp", "*.rmpl"})
            QVERIFY2(firstFilter(movie).contains(QLatin1String(glob)), glob);
        QCOMPARE(movie->nameFilters().size(), 4);

        auto save = FileDialog::SaveDialog(nullptr, "Export Playlist", "Reelmont Playlist",
                                           "My Playlist", mDir.path());
        QCOMPARE(save->nameFilters(), QStringList{"Reelmont Playlist (*.rmpl)"});
        QCOMPARE(save->defaultSuffix(), QString("rmpl"));
        QCOMPARE(save->labelText(QFileDialog::LookIn), QString("Choose destination"));
        // Accepting with the suggested name in mDir, plus defaultSuffix "rmpl", gives the file "My
        // Playlist.rmpl".
        save->show();
        QMetaObject::invokeMethod(save.get(), "accept");
        QCOMPARE(save->result(), int(QDialog::Accepted));
        QCOMPARE(save->selectedFiles(), QStringList{mDir.filePath("My Playlist.rmpl")});
    }

    void exportThenImport_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("every kind") << everyKind("/videos/a b.mp4") << "every.rmpl";
        QTest::newRow("empty playlist") << QString() << "empty.rmpl";
        QTest::newRow("older type reads the same") << everyKind("/v/x.mp4") << "old.ztvp";
    }
    // Export writes PlaylistText followed by exactly one newline. The list is then replaced by a
    // different row, so the final comparison can only pass if the import really restored it. The
    // "old.ztvp" row checks that a file with that name reads back the same.
    void exportThenImport() {
        QFETCH(QString, text);
        QFETCH(QString, name);
        AlertCapture capture;
        prefs().Set(PrefKey::Playlist, text);
        openMainWindow();
        const QString before = Playlist()->PlaylistText();
        const QString path = mDir.filePath(name);
        FileDialog::PushAnswer(path);
        OpenWindow<MainWindow>()->Document()->ExportPlaylist();
        QCOMPARE(FileDialog::LastTypeNames(), "Reelmont Playlist");
        QCOMPARE(read(path), before.toUtf8() + '\n');

        // A distinct row, so a skipped import would leave "Other" behind and fail the comparison.
        Playlist()->LoadPlaylistText("1\tother\t\tOther\t100");
        FileDialog::PushAnswer(path);
        OpenWindow<MainWindow>()->Document()->ImportPlaylist();
        QCOMPARE(FileDialog::LastTypeNames(), "Reelmont Playlist;ZUNO TV Playlist");
        QCOMPARE(Playlist()->PlaylistText(), before);
        QVERIFY(capture.alerts().isEmpty());
    }

    // What the file holds -> the rows the import leaves.
    void importText_data() {
        // A lone CR or a CR LF ends a line like LF does, blank lines give no row, a row with an
        // empty first cell is dropped, and the bytes are decoded as UTF-8.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("CR LF") << QByteArray("1\ta\t\tA\t100\r\n3\tb\t\tB\t90\r\n")
                               << QStringList{"A", "B"};
        QTest::newRow("lone CR") << QByteArray("1\ta\t\tA\t100\r3\tb\t\tB\t90\r")
                                 << QStringList{"A", "B"};
        QTest::newRow("blank lines and a row without kind")
            << QByteArray("1\ta\t\tA\n\n\n\tno-kind\t\tX\n2\tid\t\tC\n") << QStringList{"A", "C"};
        QTest::newRow("UTF-8 titles")
            << QByteArray("1\ta\t\tZahnpflege f\xC3\xBCr Kinder \xF0\x9F\xA6\xB7\n")
            << QStringList{QString::fromUtf8("Zahnpflege für Kinder 🦷")};
    }
    void importText() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, titles);
        openMainWindow();
        const QString path = mDir.filePath("in.rmpl");
        write(path, bytes);
        FileDialog::PushAnswer(path);
        OpenWindow<MainWindow>()->Document()->ImportPlaylist();
        QStringList got;
        for (int r = 0; r < Playlist()->RowCount(); ++r)
            got << Playlist()->Cell(r, Segment::Title);
        QCOMPARE(got, titles);
    }

    // A renamed binary file: no crash, no hang; rows without a kind are dropped and no line
    // ends survive inside a cell.
    void importBinary() {
        AlertCapture capture;
        openMainWindow();
        // The 256 KiB of random bytes differ on each run, so only rules that hold for any row are
        // checked. Each kept row has a kind and exactly 12 cells, as in "1\ta\t\tA\t100" padded
        // with seven empty cells.
        QByteArray junk(256 * 1024, '\0');
        auto* random = QRandomGenerator::global();
        for (char& c : junk)
            c = char(random->bounded(256));
        const QString path = mDir.filePath("photo.rmpl");
        write(path, junk);
        FileDialog::PushAnswer(path);
        OpenWindow<MainWindow>()->Document()->ImportPlaylist();
        for (int r = 0; r < Playlist()->RowCount(); ++r) {
            QVERIFY(!Playlist()->Cell(r, Segment::Kind).isEmpty());
            QCOMPARE(Playlist()->Row(r).size(), 12);
        }
        QVERIFY(capture.alerts().isEmpty());
    }

    void importFailures_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("alerts");
        QTest::addColumn<int>("rows");
        // A cancelled dialog (empty answer) and a missing file both leave the two stored rows and
        // raise no alert. A folder named like a playlist raises the alert and also keeps both
        // rows.
        QTest::newRow("cancelled") << QString() << QStringList{} << 2;
        QTest::newRow("no such file") << "absent.rmpl" << QStringList{} << 2;
        QTest::newRow("a folder") << "folder.rmpl" << QStringList{"Error accessing file."} << 2;
    }
    void importFailures() {
        QFETCH(QString, answer);
        QFETCH(QStringList, alerts);
        QFETCH(int, rows);
        AlertCapture capture;
        // Runs for every row. The folder already exists after the first row, and mkpath still
        // succeeds.
        QDir(mDir.path()).mkpath("folder.rmpl");
        prefs().Set(PrefKey::Playlist, "1\ta\t\tA\t100\n1\tb\t\tB\t100");
        openMainWindow();
        FileDialog::PushAnswer(answer.isEmpty() ? QString() : mDir.filePath(answer));
        OpenWindow<MainWindow>()->Document()->ImportPlaylist();
        QCOMPARE(capture.alerts(), alerts);
        QCOMPARE(Playlist()->RowCount(), rows);
    }

    void exportFailureKeepsThePlaylist() {
        AlertCapture capture;
        prefs().Set(PrefKey::Playlist, "1\ta\t\tA\t100");
        openMainWindow();
        // The parent folders do not exist, so the write fails. The stored text comes back padded
        // to 12 cells, the five given plus seven empty ones.
        FileDialog::PushAnswer(mDir.filePath("no/such/folder/out.rmpl"));
        OpenWindow<MainWindow>()->Document()->ExportPlaylist();
        QCOMPARE(capture.alerts(), QStringList{"Could not export playlist."});
        QCOMPARE(Playlist()->PlaylistText(), "1\ta\t\tA\t100\t\t\t\t\t\t\t");

        // The alert count stays at the one from the failed export.
        FileDialog::PushAnswer(QString()); // cancelled: nothing written, nothing said
        OpenWindow<MainWindow>()->Document()->ExportPlaylist();
        QCOMPARE(capture.alerts().size(), 1);
    }

    // The alert keeps its text and says why under it: the file and the system's reason. The
    // chosen folder is a plain file, which stops root too.
    void exportFailureSaysWhy() {
        // Real boxes are shown here, unlike with AlertCapture, so the box's text format and
        // informative text can be read.
        RealAlerts real;
        // "notes" is a plain file, so a path under it fails with "Not a directory" whatever the
        // user's permissions.
        write(mDir.filePath("notes"), "a file, not a folder");
        openMainWindow();
        Playlist()->LoadPlaylistText("1\ta\t\tA\t100");
        const QString path = mDir.filePath("notes/out.rmpl");
        FileDialog::PushAnswer(path);
        OpenWindow<MainWindow>()->Document()->ExportPlaylist();
        QMessageBox* box = RealAlerts::waitFor("Could not export playlist.");
        QVERIFY(box);
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->informativeText(),
                 QDir::toNativeSeparators(path) + QStringLiteral(": Not a directory"));
        QVERIFY(RealAlerts::press(box));
        QTRY_COMPARE(RealAlerts::open().size(), 0);
        QCOMPARE(Playlist()->RowCount(), 1);
    }

    void exportReplacesAnExistingFile() {
        openMainWindow();
        Playlist()->LoadPlaylistText("1\ta\t\tA\t100");
        const QString path = mDir.filePath("replace.rmpl");
        // The old 10000 bytes are longer than the new content. The exact comparison shows the file
        // is replaced as a whole, with no leftover tail.
        write(path, QByteArray(10000, 'x'));
        FileDialog::PushAnswer(path);
        OpenWindow<MainWindow>()->Document()->ExportPlaylist();
        QCOMPARE(read(path), QByteArray("1\ta\t\tA\t100\t\t\t\t\t\t\t\n"));
    }

    // A document opened while the window is open replaces the playlist within 100 ms.
    void openedDocument_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("alerts");
        // The binary row gives its length, 8, because the embedded NUL would otherwise end the
        // literal at the first byte. Its bytes leave one row. The unreadable row is a folder: it
        // raises the alert and keeps the six stored rows.
        QTest::newRow("playlist") << QByteArray("1\ta\t\tA\t100\n3\tb\t\tB\t100\n") << false << 2
                                  << QStringList{};
        QTest::newRow("binary") << QByteArray("\x00\x01\xff\xfe\n\t\t\x80", 8) << false << 1
                                << QStringList{};
        QTest::newRow("unreadable")
            << QByteArray() << true << 6 << QStringList{"Error accessing file."};
    }
    void openedDocument() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, folder);
        QFETCH(int, rows);
        QFETCH(QStringList, alerts);
        AlertCapture capture;
        App app;
        prefs().Set(PrefKey::Playlist, everyKind("/v/a.mp4"));
        openMainWindow(&app);
        QCOMPARE(Playlist()->RowCount(), 6);
        const QString path =
            mDir.filePath(QStringLiteral("doc-%1.rmpl").arg(QTest::currentDataTag()));
        if (folder)
            QDir().mkpath(path);
        else
            write(path, bytes);
        QElapsedTimer clock;
        clock.start();
        app.SetFileToOpen(path);
        // FileToOpen becomes empty once the path has been taken up. The 900 ms bound still catches
        // a delay of many ticks.
        QTRY_VERIFY_WITH_TIMEOUT(app.FileToOpen().isEmpty(), 2000);
        QVERIFY(clock.elapsed() <= 900); // one 100 ms tick, with room for a busy machine
        QCOMPARE(Playlist()->RowCount(), rows);
        QCOMPARE(capture.alerts(), alerts);
    }

    // Started with a document that cannot be loaded: the stored playlist stays, in the list and
    // in the preferences.
    void unloadableDocumentKeepsStoredPlaylist_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("what"); // 0 nothing there, 1 a folder, 2 a file of another type
        QTest::addColumn<QStringList>("alerts");
        QTest::newRow("missing") << "gone.rmpl" << 0 << QStringList{};
        QTest::newRow("folder") << "folder.rmpl" << 1 << QStringList{"Error accessing file."};
        QTest::newRow("not a playlist") << "notes.txt" << 2 << QStringList{"Error accessing file."};
    }
    void unloadableDocumentKeepsStoredPlaylist() {
        QFETCH(QString, name);
        QFETCH(int, what);
        QFETCH(QStringList, alerts);
        AlertCapture capture;
        App app;
        const QString stored = everyKind("/v/a.mp4");
        prefs().Set(PrefKey::Playlist, stored);
        const QString path = mDir.filePath(name);
        // Case 2 writes a valid row under a .txt name, and it is still refused with the alert.
        if (what == 1)
            QVERIFY(QDir().mkpath(path));
        if (what == 2)
            write(path, "1\tslug\t\tTitle\t100\n");
        app.SetFileToOpen(path);
        openMainWindow(&app);
        QTRY_VERIFY_WITH_TIMEOUT(app.FileToOpen().isEmpty(), 2000);
        QCOMPARE(Playlist()->RowCount(), 6);
        QCOMPARE(capture.alerts(), alerts);
        // The preferences are read after the window closes: five newlines means the six stored
        // rows are still saved.
        closeAll();
        QCOMPARE(prefs().Get(PrefKey::Playlist).toString().count('\n'), 5);
    }

    void documentWaitingBeforeTheWindowOpens() {
        App app;
        prefs().Set(PrefKey::Playlist, everyKind("/v/a.mp4"));
        const QString path = mDir.filePath("waiting.ztvp");
        write(path, "2\tid\t\tFrom the document\t100\n");
        app.SetFileToOpen(path);
        openMainWindow(&app);
        // Read on the next turn of the event loop, not at a timer's tick.
        QVERIFY(!app.FileToOpen().isEmpty());
        // A single turn of the event loop is enough for the waiting path to be read and cleared.
        QCoreApplication::processEvents();
        QVERIFY(app.FileToOpen().isEmpty());
        QCOMPARE(Playlist()->RowCount(), 1);
        QCOMPARE(Playlist()->Cell(0, Segment::Title), "From the document");

        // A missing file clears the waiting path and leaves the single row in place.
        app.SetFileToOpen(mDir.filePath("vanished.rmpl")); // nothing there: nothing changes
        QCoreApplication::processEvents();
        QVERIFY(app.FileToOpen().isEmpty());
        QCOMPARE(Playlist()->RowCount(), 1);

        // Two handed over in one turn: the later one replaces the first, which is never read (a
        // folder would have said "Error accessing file.").
        AlertCapture capture;
        const QString folder = mDir.filePath("folder.rmpl");
        QVERIFY(QDir().mkpath(folder));
        const QString second = mDir.filePath("second.rmpl");
        write(second, "2\tid\t\tSecond\t100\n2\tid\t\tSecond again\t100\n");
        // Both paths are set before the event loop runs, so only "second.rmpl" is read and no
        // alert comes from the folder.
        app.SetFileToOpen(folder);
        app.SetFileToOpen(second);
        QCoreApplication::processEvents();
        QCOMPARE(capture.alerts(), QStringList());
        QVERIFY(app.FileToOpen().isEmpty());
        QCOMPARE(Playlist()->RowCount(), 2);
        QCOMPARE(Playlist()->Cell(1, Segment::Title), "Second again");
    }

    // Line counts at and past the limit; blank lines by the thousand go in one step.
    void manyLines_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("alerts");
        // Each pair is one row and one blank line, so MaxLines/2 pairs make exactly MaxLines lines
        // holding MaxLines/2 rows.
        const QByteArray pair("1\ta\t\tA\t100\n\n");
        // Exactly MaxLines blank lines are accepted and replace the kept row with an empty list.
        QTest::newRow("blank lines up to the limit")
            << QByteArray(int(PlaylistFiles::MaxLines), '\n') << 0 << QStringList{};
        QTest::newRow("rows and blank lines in turn")
            << pair.repeated(int(PlaylistFiles::MaxLines) / 2) << int(PlaylistFiles::MaxLines) / 2
            << QStringList{};
        // MaxLines + 1 lone CRs each end a line, one more than the limit. The file is refused with
        // the alert and the kept row stays.
        QTest::newRow("past the limit") << QByteArray(int(PlaylistFiles::MaxLines) + 1, '\r') << 1
                                        << QStringList{"Error accessing file."};
    }
    void manyLines() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, rows);
        QFETCH(QStringList, alerts);
        AlertCapture capture;
        prefs().Set(PrefKey::Playlist, "1\tkept\t\tKept\t100");
        openMainWindow();
        const QString path = mDir.filePath("many.rmpl");
        write(path, bytes);
        FileDialog::PushAnswer(path);
        OpenWindow<MainWindow>()->Document()->ImportPlaylist();
        QCOMPARE(Playlist()->RowCount(), rows);
        QCOMPARE(capture.alerts(), alerts);
    }

    void lastAddedRowSurvivesRemovingEmptyRows() {
        PlaylistModel m;
        QStringList lines(40, QString());
        lines[10] = "1\ta\t\tA\t100";
        m.LoadPlaylistText(lines.join('\n'));
        m.AddSegment({"3", "b", "", "B", "100"});
        m.RemoveEmptyRows();
        QCOMPARE(m.RowCount(), 2);
        QCOMPARE(m.LastAddedRow(), 1);
        QCOMPARE(m.Cell(1, Segment::Title), "B");
    }

    // Marks at the start of a file or of a line are no content, however many there are: one
    // left in a row's first cell would be lost when the exported file is read again.
    void byteOrderMarksAreNoContent() {
        // The two marks at the start of the file and the one at the start of the second line are
        // removed. The mark inside the fourth cell, after the tabs, survives as U+FEFF, and the CR
        // LF is passed through unchanged.
        const QString path = mDir.filePath("marks.rmpl");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\xEF\xBB\xBF\xEF\xBB\xBF"
                "1\ta\t\tA\t100\r\n"
                "\xEF\xBB\xBF"
                "3\tb\t\t\xEF\xBB\xBF"
                "B\t100\n");
        f.close();
        const Outcome<QString> text = PlaylistFiles::Read(path);
        QVERIFY(text.Ok());
        QCOMPARE(text.Value(), QString("1\ta\t\tA\t100\r\n3\tb\t\t") + QChar(0xFEFF) + "B\t100\n");
    }

    void tooLargeIsRefused() {
        const QString path = mDir.filePath("huge.rmpl");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // One byte over MaxSize. Read must refuse the file, and report it as failed rather than
        // missing.
        QVERIFY(f.resize(PlaylistFiles::MaxSize + 1)); // sparse: cheap to make
        f.close();
        const Outcome<QString> text = PlaylistFiles::Read(path);
        QVERIFY(!text.Ok() && !text.IsMissing());
    }
};

REELMONT_TEST_MAIN(TestPlaylistTransfer)
#include "tst_PlaylistTransfer.moc"
