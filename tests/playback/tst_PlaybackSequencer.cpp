#include "playback/PlaybackSequencer.h"
#include "playback/PlaybackTiming.h"
#include "playlist/PlaylistModel.h"
#include "support/TestClock.h"

#include <QSet>
#include <QtTest>

namespace {
// The playback window as the sequencer sees it: every decision is written down, in order, as a
// short word; players get serials 1, 2, 3, ... in the order they are prepared.
class Recorder : public PlaybackSequencer::Host {
public:
    QStringList log;
    QSet<QString> in;    // service videos in the content folder
    QSet<QString> fresh; // ... that the download step leaves alone
    bool coming = false;
    int serials = 0;

    int Prepare(int row, const Segment&) override {
        log << QStringLiteral("prepare %1").arg(row);
        return ++serials;
    }
    void Drop(int serial) override { log << QStringLiteral("drop %1").arg(serial); }
    void ShowPrepared(int serial, int row) override {
        log << QStringLiteral("show %1#%2").arg(row).arg(serial);
    }
    void StartPlain(int row, const Segment&) override {
        log << QStringLiteral("plain %1").arg(row);
    }
    void ShowBlack(int row) override { log << QStringLiteral("black %1").arg(row); }
    void PassOver(int row, const Segment&, bool missing) override {
        log << (missing ? QStringLiteral("miss %1") : QStringLiteral("pass %1")).arg(row);
    }
    void CloseCurrent() override { log << QStringLiteral("close"); }
    void ArmStep() override { log << QStringLiteral("arm"); }
    void PrepareSoon() override { log << QStringLiteral("soon"); }
    void WakeAfter(qint64 ms) override { log << QStringLiteral("wake %1").arg(ms); }
    bool VideoIn(const Segment& segment) const override {
        return in.contains(segment.SourceText());
    }
    bool VideoFresh(const Segment& segment) const override {
        return fresh.contains(segment.SourceText());
    }
    bool ContentComing() const override { return coming; }
};

// "kind:source" -> a row of twelve cells.
QStringList RowOf(const QString& text) {
    QStringList cells(Segment::ColumnCount);
    cells[Segment::Kind] = text.section(QLatin1Char(':'), 0, 0);
    cells[Segment::Source] = text.section(QLatin1Char(':'), 1);
    cells[Segment::Volume] = QStringLiteral("100");
    return cells;
}

// Runs `script` (events separated by ", ") against a sequencer over `rows`; returns the
// decisions separated by ", ".
//   open begin step back next right up time   the window's events
//   ready S [MS] / fail S                      the prepared player S is ready (its movie MS long)
//                                              / failed
//   arrive SRC                                 the service video SRC is in the content folder
//   offline / online / coming / came           the service; the first content step running
//   edit R K:SRC                               the editor changes row R
//   replace K:SRC K:SRC ...                    every row replaced (a followed playlist changed)
//   +MS / wall+MS / wall-MS                    time passes / the wall clock alone is set
//   |                                          a mark in the decisions: what came before it
QString Run(const QStringList& rows, const QString& script, Recorder& host, TestClock& clock) {
    PlaylistModel playlist;
    for (const QString& row : rows)
        playlist.InsertRow(playlist.RowCount(), RowOf(row));
    PlaybackSequencer sequencer(host, clock);
    sequencer.SetPlaylist(&playlist);
    for (const QString& event : script.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
        const QString word = event.section(QLatin1Char(' '), 0, 0);
        const QString arg = event.section(QLatin1Char(' '), 1);
        if (word == u"|")
            host.log << word;
        else if (word == u"open")
            sequencer.Opened();
        else if (word == u"begin")
            sequencer.BeginPlayback();
        else if (word == u"step")
            sequencer.Step();
        else if (word == u"back")
            sequencer.HandedBack();
        else if (word == u"next")
            sequencer.PrepareNext();
        else if (word == u"right")
            sequencer.RightArrowDown();
        else if (word == u"up")
            sequencer.RightArrowUp();
        else if (word == u"time")
            sequencer.TimeReached();
        else if (word == u"ready")
            sequencer.Prepared(arg.section(QLatin1Char(' '), 0, 0).toInt(),
                               arg.contains(QLatin1Char(' '))
                                   ? arg.section(QLatin1Char(' '), 1).toLongLong()
                                   : -1);
        else if (word == u"fail")
            sequencer.PrepareFailed(arg.toInt());
        else if (word == u"arrive") {
            host.in.insert(arg);
            sequencer.VideoArrived(arg);
        } else if (word == u"offline" || word == u"online")
            sequencer.SetOffline(word == u"offline");
        else if (word == u"coming" || word == u"came")
            host.coming = word == u"coming";
        else if (word == u"edit") {
            const int row = arg.section(QLatin1Char(' '), 0, 0).toInt();
            const QStringList cells = RowOf(arg.section(QLatin1Char(' '), 1));
            playlist.SetCell(row, Segment::Kind, cells[Segment::Kind]);
            playlist.SetCell(row, Segment::Source, cells[Segment::Source]);
        } else if (word == u"replace") {
            playlist.DeleteAllRows();
            for (const QString& row : arg.split(QLatin1Char(' ')))
                playlist.InsertRow(playlist.RowCount(), RowOf(row));
            sequencer.StartOver();
        } else if (word.startsWith(u"wall"))
            clock.StepWall(word.mid(4).toLongLong());
        else if (word.startsWith(u'+'))
            clock.Advance(word.mid(1).toLongLong());
        else
            qFatal("unknown event %s", qPrintable(event));
    }
    return host.log.join(QStringLiteral(", "));
}
} // namespace

// Which row plays next, what is passed over and why, and the skip and give-up rules, as tables
// of rows, events and time against the decisions the playback window is asked to carry out.
class PlaybackSequencerTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { PlaybackTiming::SetGiveUpMs(10000); }

    void decisions_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("in"); // service videos in the content folder and fresh
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("decisions");

        const QStringList three{"0:a", "0:b", "0:c"};
        QTest::newRow("rows in order, looping; each prepared while the one before plays")
            << three << ""
            << "open, begin, step, ready 1, next, ready 2, back, next, ready 3, back, next, "
               "ready 4, back"
            << "prepare 0, arm, show 0#1, soon, prepare 1, show 1#2, soon, prepare 2, show 2#3, "
               "soon, prepare 0, show 0#4, soon";
        QTest::newRow("one row plays again with a new player")
            << QStringList{"0:a"} << ""
            << "open, begin, step, ready 1, next, ready 2, back"
            << "prepare 0, arm, show 0#1, soon, prepare 0, show 0#2, soon";
        QTest::newRow("the step waits for the prepared player; the picture stays meanwhile")
            << three << ""
            << "open, begin, step, step, ready 1"
            << "prepare 0, arm, show 0#1, soon";
        QTest::newRow("an empty playlist plays nothing") << QStringList{} << ""
                                                         << "open, begin, step, right, up, back"
                                                         << "arm, close, wake 1001";
        QTest::newRow("a kind without a player halts until the right arrow")
            << QStringList{"0:a", "7:x"} << ""
            << "open, begin, step, ready 1, next, back, next, right, up, ready 2"
            << "prepare 0, arm, show 0#1, soon, plain 1, soon, prepare 0, close, wake 1001, "
               "show 0#2, soon";
        QTest::newRow("YouTube rows start without preparing") << QStringList{"2:yt", "0:a"} << ""
                                                              << "open, begin, step, next, back"
                                                              << "arm, plain 0, soon, prepare 1";
        QTest::newRow("a movie that cannot open is passed over")
            << QStringList{"0:a", "0:bad", "0:c"} << ""
            << "open, begin, step, ready 1, next, fail 2, ready 3, back"
            << "prepare 0, arm, show 0#1, soon, prepare 1, drop 2, prepare 2, pass 1, show 2#3, "
               "soon";
        // A report still queued for a player the step dropped (the row changed) is stale: only
        // the new player's report counts, whatever memory it was given.
        QTest::newRow("a stale report of a dropped player is ignored")
            << QStringList{"0:a", "0:b"} << ""
            << "open, begin, step, ready 1, next, edit 1 0:c, back, ready 2, fail 2, |, ready 3"
            << "prepare 0, arm, show 0#1, soon, prepare 1, drop 2, prepare 1, |, show 1#3, soon";
        QTest::newRow("a row changed after preparing is prepared again as it stands")
            << QStringList{"0:a", "0:b"} << ""
            << "open, begin, step, ready 1, next, ready 2, edit 1 2:yt, back"
            << "prepare 0, arm, show 0#1, soon, prepare 1, drop 2, plain 1, soon";
        // The segment on the screen plays to its end; the new playlist's first row is prepared
        // meanwhile and follows it without a wait.
        QTest::newRow("a replaced playlist starts at its first row, prepared ahead")
            << three << ""
            << "open, begin, step, ready 1, next, ready 2, |, replace 0:x 0:y, next, ready 3, "
               "back, "
               "next, ready 4, back"
            << "prepare 0, arm, show 0#1, soon, prepare 1, |, drop 2, soon, prepare 0, show 0#3, "
               "soon, prepare 1, show 1#4, soon";
        QTest::newRow("a replaced playlist while the step waits: its first row is prepared")
            << three << ""
            << "open, begin, step, ready 1, next, back, |, replace 0:x, ready 3"
            << "prepare 0, arm, show 0#1, soon, prepare 1, |, drop 2, prepare 0, show 0#3, soon";
        QTest::newRow("a playlist replaced before the first step starts at its first row")
            << three << ""
            << "open, replace 0:x 0:y, begin, step, ready 2"
            << "prepare 0, arm, drop 1, prepare 0, show 0#2, soon";
        QTest::newRow("nothing plays: black for the give-up time, then everything again")
            << QStringList{"0:x"} << ""
            << "open, begin, step, fail 1, +9999, time, +1, time"
            << "prepare 0, arm, drop 1, pass 0, black 0, wake 10000, wake 1, prepare 0";

        // Service videos.
        QTest::newRow("a service video waits for the download step, then plays")
            << QStringList{"1:v", "0:a"} << ""
            << "open, begin, arrive v, step, ready 1"
            << "arm, soon, prepare 0, show 0#1, soon";
        QTest::newRow("a service video already in is prepared during the download step")
            << QStringList{"1:v", "0:a"} << "v"
            << "open, begin, step, ready 1"
            << "prepare 0, arm, show 0#1, soon";
        QTest::newRow("a video not in is passed over, and joins when it arrives")
            << QStringList{"1:v", "0:a"} << ""
            << "open, begin, step, ready 1, next, arrive v, next, ready 3, back"
            << "arm, prepare 1, miss 0, show 1#1, soon, prepare 1, drop 2, soon, prepare 0, "
               "show 0#3, soon";
        QTest::newRow("offline, service videos are passed over until the service answers")
            << QStringList{"1:v", "0:a"} << "v"
            << "offline, open, begin, step, ready 1, next, online, next"
            << "prepare 1, arm, miss 0, show 1#1, soon, prepare 1, drop 2, soon, prepare 0";
        QTest::newRow("only missing videos: black, until one arrives")
            << QStringList{"1:v"} << ""
            << "open, begin, step, +10, arrive v"
            << "arm, miss 0, black 0, wake 10000, prepare 0";

        // When the next segment is prepared: a margin before the current movie ends (4 s for a
        // movie file, 12 s for a service video and its token), so two decoders are alive only
        // for that margin; at once where the segment is no longer than that or its length is
        // not known.
        QTest::newRow("a long movie: the next is prepared a margin before its end")
            << three << ""
            << "open, begin, step, ready 1 30000, +25999, time, +1, time, next, ready 2, back"
            << "prepare 0, arm, show 0#1, wake 26000, wake 1, soon, prepare 1, show 1#2, soon";
        QTest::newRow("a segment no longer than the margin: the next is prepared at once")
            << QStringList{"0:a", "1:v", "0:b"} << "v"
            << "open, ready 1 12000, begin, step, next, ready 2 12001, back"
            << "prepare 0, arm, show 0#1, soon, prepare 1, show 1#2, wake 8001";
        QTest::newRow("a short movie keeps the screen for the give-up time: timed from that")
            << QStringList{"0:a", "0:b"} << ""
            << "open, ready 1 1000, begin, step"
            << "prepare 0, arm, show 0#1, wake 6000";
        QTest::newRow("a service video next: prepared the longer margin before")
            << QStringList{"0:a", "1:v"} << "v"
            << "open, ready 1 30000, begin, step"
            << "prepare 0, arm, show 0#1, wake 18000";
        QTest::newRow("the movie ends early: the next is prepared then, the picture stays")
            << three << ""
            << "open, ready 1 30000, begin, step, +5000, back, +200, time, ready 2"
            << "prepare 0, arm, show 0#1, wake 26000, prepare 1, show 1#2, soon";
        QTest::newRow("a skip before that time prepares the next and waits for it")
            << three << ""
            << "open, ready 1 30000, begin, step, +2000, right, up, ready 2 30000"
            << "prepare 0, arm, show 0#1, wake 26000, close, prepare 1, wake 1001, show 1#2, "
               "wake 26000";
        QTest::newRow("an unknown length: prepared at once") << three << ""
                                                             << "open, ready 1 0, begin, step"
                                                             << "prepare 0, arm, show 0#1, soon";

        // The right arrow.
        QTest::newRow("skip: at once, then once per whole second")
            << three << ""
            << "open, begin, step, ready 1, next, ready 2, +200, right, up, right, up, +800, "
               "right, up, +1, right, up"
            << "prepare 0, arm, show 0#1, soon, prepare 1, close, show 1#2, soon, wake 801, "
               "close, prepare 2, wake 1000";
        QTest::newRow("skip: never while a step is pending")
            << three << ""
            << "open, begin, right, up, step, right, up, ready 1, right, up"
            << "prepare 0, arm, show 0#1, soon, close, prepare 1, wake 1001";
        QTest::newRow("skip: held down, again about once a second")
            << three << ""
            << "open, begin, step, ready 1, next, ready 2, right, next, ready 3, +1000, time, "
               "+1, time, up, +5000, time"
            << "prepare 0, arm, show 0#1, soon, prepare 1, close, show 1#2, soon, wake 1001, "
               "prepare 2, wake 1, close, show 2#3, soon, wake 1000";
        QTest::newRow("skip: nothing to skip while the content comes in")
            << three << ""
            << "coming, open, right, up, begin, step, ready 1, came, right, up"
            << "prepare 0, arm, show 0#1, soon, close, prepare 1, wake 1001";
        QTest::newRow("skip: out of the black give-up time at once")
            << QStringList{"0:x"} << ""
            << "open, begin, step, fail 1, right, up"
            << "prepare 0, arm, drop 1, pass 0, black 0, wake 10000, close, prepare 0, wake 1001";
    }
    void decisions() {
        QFETCH(QStringList, rows);
        QFETCH(QString, in);
        QFETCH(QString, script);
        QFETCH(QString, decisions);
        Recorder host;
        for (const QString& source : in.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            host.in.insert(source);
            host.fresh.insert(source);
        }
        TestClock clock;
        QCOMPARE(Run(rows, script, host, clock), decisions);
    }

    // The time service or a person sets the wall clock while the loop runs: the black give-up
    // time still lasts exactly its length (nothing freezes, nothing is cut short) and the right
    // arrow is still taken at once.
    void wallClockSteps_data() {
        QTest::addColumn<qint64>("step");
        QTest::newRow("back one hour") << qint64(-3600) * 1000;
        QTest::newRow("forward two hours") << qint64(7200) * 1000;
        QTest::newRow("back 30 days") << qint64(-30) * 24 * 3600 * 1000;
    }
    void wallClockSteps() {
        QFETCH(qint64, step);
        const QString wall = QStringLiteral("wall%1%2").arg(step > 0 ? "+" : "").arg(step);
        Recorder host;
        TestClock clock;
        const QString script = QStringLiteral("open, begin, step, fail 1, +4000, %1, +5999, time, "
                                              "+1, time, ready 2, %1, +1001, right, up")
                                   .arg(wall);
        QCOMPARE(Run({"0:x"}, script, host, clock),
                 QStringLiteral("prepare 0, arm, drop 1, pass 0, black 0, wake 10000, wake 1, "
                                "prepare 0, show 0#2, soon, close, prepare 0, wake 1000"));
    }

    // Only the players' own reports count: a serial the sequencer never gave out, or one it has
    // finished with, changes nothing.
    void reportsOfOtherPlayersIgnored() {
        Recorder host;
        TestClock clock;
        QCOMPARE(Run({"0:a", "0:b"},
                     "open, ready 0, ready 7, begin, step, |, ready 1, ready 1, fail 1", host,
                     clock),
                 QStringLiteral("prepare 0, arm, |, show 0#1, soon"));
    }
};

QTEST_GUILESS_MAIN(PlaybackSequencerTest)
#include "tst_PlaybackSequencer.moc"
