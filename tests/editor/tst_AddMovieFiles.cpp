// Movie files on their way into the playlist: chosen with Add File (several at once) or dropped,
// each checked by its name and then by the real player before it becomes a row.
#include "EditorFixture.h"
#include "support/AlertCapture.h"
#include "support/Clips.h"
#include "support/TestMain.h"

#include "editor/MovieFileIntake.h"
#include "widgets/FileDialog.h"
#include "widgets/MessageBox.h"

#include <QElapsedTimer>
#include <QMimeData>
#include <QSignalSpy>
#include <QTimer>
#include <QUndoStack>

using namespace EditorFixture;

class TestAddMovieFiles : public QObject {
    Q_OBJECT

    QTemporaryDir mDir;

    // A real movie under `name` in the test's folder.
    QString movie(const QString& name) {
        const QString path = mDir.filePath(name);
        if (!QFile::exists(path) && !QFile::copy(Clips::Make(1.0, 320, 180), path))
            qFatal("no clip for %s", qPrintable(name));
        return path;
    }
    QString textFile(const QString& name) {
        const QString path = mDir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot create %s", qPrintable(path));
        f.write("Call the lab on Tuesday.\n");
        return path;
    }
    static QStringList titles(PlaylistDocument* doc) {
        QStringList out;
        for (int r = 0; r < doc->Playlist()->RowCount(); ++r)
            out << doc->Playlist()->Cell(r, Segment::Title);
        return out;
    }
    static void drop(SegmentsList* list, const QStringList& paths) {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << QUrl::fromLocalFile(p);
        mime.setUrls(urls);
        QDragEnterEvent enter({5, 5}, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(list->viewport(), &enter);
        QDropEvent event({5, 5}, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(list->viewport(), &event);
    }
    static bool waitFinished(QSignalSpy& spy, int count = 1) {
        return QTest::qWaitFor([&] { return spy.count() >= count; }, 60000);
    }

private slots:
    void initTestCase() {
        FileTypes::Register();
        QVERIFY(!Clips::Make(1.0, 320, 180).isEmpty());
    }
    void init() { freshPrefs(); }
    void cleanup() { closeAll(); }

    // A text file (by its name, or a movie name over text), a playlist and an empty file are
    // refused in one alert that names each with why; the movies among them are added as one
    // step, in the order given, the last one selected.
    void badFilesRefusedGoodOnesAdded_data() {
        QTest::addColumn<bool>("dropped");
        QTest::newRow("Add File") << false;
        QTest::newRow("dropped") << true;
    }
    void badFilesRefusedGoodOnesAdded() {
        QFETCH(bool, dropped);
        AlertCapture capture;
        prefs().Set(PrefKey::Playlist, "1\ta\t\tA\t40");
        MainWindow* w = openMainWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        PlaylistDocument* doc = w->Document();
        const int stepsBefore = doc->UndoStack()->count();
        QSignalSpy finished(w->segmentsList()->Intake(), &MovieFileIntake::Finished);

        QFile::remove(mDir.filePath("empty.mov"));
        QVERIFY(QFile(mDir.filePath("empty.mov")).open(QIODevice::WriteOnly));
        const QStringList files = {movie("Smile Tips.mp4"),    textFile("notes.txt"),
                                   textFile("notes.mp4"),      textFile("old.rmpl"),
                                   mDir.filePath("empty.mov"), movie("Whitening.mov")};
        if (dropped) {
            drop(w->segmentsList(), files);
        } else {
            FileDialog::PushAnswers(files);
            w->AddFile();
            QCOMPARE(FileDialog::LastTypeNames(), FileTypes::All());
        }
        QVERIFY(waitFinished(finished));
        QCOMPARE(finished.first(), (QList<QVariant>{2, 4}));
        QCOMPARE(titles(doc), (QStringList{"A", "Smile Tips.mp4", "Whitening.mov"}));
        QCOMPARE(doc->SelectedRow(), 2);
        QCOMPARE(doc->UndoStack()->count(), stepsBefore + 1);

        QCOMPARE(capture.alerts().size(), 1);
        const QStringList lines = capture.alerts().first().split('\n');
        QCOMPARE(lines.value(0), "These 4 files were not added to the playlist:");
        QVERIFY2(lines.value(2).startsWith("\u2022 notes.txt: it is not a movie file"),
                 qPrintable(lines.value(2)));
        QVERIFY2(lines.value(3).startsWith("\u2022 notes.mp4: the player cannot open it"),
                 qPrintable(lines.value(3)));
        QVERIFY2(lines.value(4).startsWith("\u2022 old.rmpl: it is a playlist"),
                 qPrintable(lines.value(4)));
        QCOMPARE(lines.value(5), "\u2022 empty.mov: the file is empty");

        doc->UndoStack()->undo();
        QCOMPARE(titles(doc), QStringList{"A"});
    }

    // Cancelling the dialog changes nothing and says nothing.
    void cancelled() {
        AlertCapture capture;
        MainWindow* w = openMainWindow();
        FileDialog::PushAnswers({});
        w->AddFile();
        QVERIFY(!w->segmentsList()->Intake()->IsBusy());
        QCOMPARE(w->Document()->RowCount(), 0);
        QVERIFY(capture.alerts().isEmpty());
    }

    // Sound without a picture is a movie file the player can play.
    void soundOnlyIsTaken() {
        AlertCapture capture;
        MainWindow* w = openMainWindow();
        w->show();
        QSignalSpy finished(w->segmentsList()->Intake(), &MovieFileIntake::Finished);
        const QString sound = mDir.filePath("jingle.m4a");
        QVERIFY(QFile::copy(Clips::SoundOnly(1.0), sound));
        // .m4a is not among the movie types; the same sound under a movie name is.
        const QString asMovie = mDir.filePath("jingle.mp4");
        QVERIFY(QFile::copy(sound, asMovie));
        FileDialog::PushAnswers({sound, asMovie});
        w->AddFile();
        QVERIFY(waitFinished(finished));
        QCOMPARE(titles(w->Document()), QStringList{"jingle.mp4"});
        QCOMPARE(capture.alerts().size(), 1);
        QVERIFY(capture.alerts().first().contains("jingle.m4a: it is not a movie file"));
    }

    // Many files at once, most of them broken: the window keeps answering while they are looked
    // at (one player at a time, each dropped at once), and a second add waits its turn.
    void manyFilesDoNotFreezeTheWindow() {
        AlertCapture capture;
        MainWindow* w = openMainWindow();
        w->show();
        QSignalSpy finished(w->segmentsList()->Intake(), &MovieFileIntake::Finished);
        QStringList first;
        for (int i = 0; i < 12; ++i)
            first << (i % 3 == 0 ? movie(QString("good %1.mp4").arg(i))
                                 : textFile(QString("bad %1.mp4").arg(i)));
        QElapsedTimer clock;
        qint64 last = 0, longest = 0;
        QTimer ticker;
        ticker.setInterval(10);
        connect(&ticker, &QTimer::timeout, [&] {
            longest = qMax(longest, clock.elapsed() - last);
            last = clock.elapsed();
        });
        clock.start();
        ticker.start();
        FileDialog::PushAnswers(first);
        w->AddFile();
        drop(w->segmentsList(), {movie("later.mp4")});
        QVERIFY(waitFinished(finished, 2));
        ticker.stop();
        qInfo("12 files looked at in %lld ms; the event loop's longest wait %lld ms",
              clock.elapsed(), longest);
        QCOMPARE(finished.at(0), (QList<QVariant>{4, 8}));
        QCOMPARE(finished.at(1), (QList<QVariant>{1, 0}));
        QCOMPARE(titles(w->Document()), (QStringList{"good 0.mp4", "good 3.mp4", "good 6.mp4",
                                                     "good 9.mp4", "later.mp4"}));
        // GStreamer may hold the thread up to about a second on one broken file.
        QVERIFY2(longest < 2000, qPrintable(QString::number(longest)));
        QCOMPARE(capture.alerts().size(), 1);
        QVERIFY(capture.alerts().first().startsWith("These 8 files were not added"));
    }

    // A long list names the first ten and says how many more; names and reasons from outside are
    // cut as any outside text is.
    void longRefusalsAreCut() {
        QList<MovieProbe::Result> refused;
        for (int i = 0; i < 14; ++i)
            refused << MovieProbe::Result{QString("/x/f%1.txt").arg(i), false, "why"};
        refused[0].reason = QString(5000, 'r');
        const QString text = MovieFileIntake::RefusalText(refused);
        const QStringList lines = text.split('\n');
        QCOMPARE(lines.size(), 2 + MovieFileIntake::NamedInAlert + 1);
        QVERIFY(lines.value(2).size() < 400);
        QCOMPARE(lines.last(), "\u2026 and 4 more (the system log names them all)");
        QCOMPARE(MovieFileIntake::RefusalText({refused[1]}),
                 "This file was not added to the playlist:\n\n\u2022 f1.txt: why");
    }
};

REELMONT_TEST_MAIN(TestAddMovieFiles)
#include "tst_AddMovieFiles.moc"
