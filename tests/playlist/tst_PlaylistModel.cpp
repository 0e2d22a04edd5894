#include "playlist/PlaylistModel.h"

#include <QtTest>
#include <sys/resource.h>

class TestPlaylistModel : public QObject {
    Q_OBJECT

    static QString row(const QStringList& cells) {
        QStringList c = cells;
        while (c.size() < 12)
            c << QString();
        return c.join('\t');
    }

private slots:
    void roundTripsCellForCell() {
        PlaylistModel m;
        m.AddSegment({"0", "file:///home/a/My%20Clip.mp4", "", "My Clip.mp4", "100"});
        m.AddSegment({"3", "spring-offer", "", "Spring Offer", "80", "2", "10.5", "20", "30",
                      "#000000", "16777215"});
        m.SetCell(1, Segment::QRText, "WIFI:T:WPA;S:Guest;P:pa;ss;;");
        m.AddSegment({"1", "brushing-en", "", "Brushing & Flossing", "100"});
        const QString text = m.PlaylistText();
        QCOMPARE(text.count('\n'), 2);
        QVERIFY(!text.endsWith('\n'));
        for (const QString& line : text.split('\n'))
            QCOMPARE(line.count('\t'), 11);

        PlaylistModel back;
        back.LoadPlaylistText(text);
        QCOMPARE(back.RowCount(), 3);
        for (int r = 0; r < 3; ++r)
            QCOMPARE(back.Row(r), m.Row(r));
        QCOMPARE(back.PlaylistText(), text);
    }

    void loading_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("normalize");
        QTest::addColumn<bool>("removeEmpty");
        QTest::addColumn<QStringList>("kinds"); // Kind cell of each resulting row
        const QString a = row({"0", "a"}), b = row({"1", "b"});
        QTest::newRow("empty text") << QString() << false << false << QStringList{};
        QTest::newRow("final line end kept raw") << a + "\n"
                                                 << false << false << QStringList{"0", ""};
        QTest::newRow("final line end from a file") << a + "\n" << true << true << QStringList{"0"};
        QTest::newRow("CRLF") << a + "\r\n" + b + "\r\n" << true << true << QStringList{"0", "1"};
        QTest::newRow("lone CR") << a + "\r" + b << true << true << QStringList{"0", "1"};
        QTest::newRow("CR before LF without normalizing")
            << a + "\r\n" + b << false << false << QStringList{"0", "1"};
        QTest::newRow("two blank lines")
            << a + "\n\n\n" + b << true << true << QStringList{"0", "1"};
        QTest::newRow("nothing before first tab")
            << "\tx\tz\n" + b << false << true << QStringList{"1"};
        QTest::newRow("blank line raw")
            << a + "\n\n" + b << false << false << QStringList{"0", "", "1"};
    }
    void loading() {
        QFETCH(QString, text);
        QFETCH(bool, normalize);
        QFETCH(bool, removeEmpty);
        QFETCH(QStringList, kinds);
        PlaylistModel m;
        m.AddSegment({"2", "old", "", "old", "100"});
        m.LoadPlaylistText(normalize ? Segment::NormalizeLineEnds(text) : text);
        if (removeEmpty)
            m.RemoveEmptyRows();
        QStringList got;
        for (int r = 0; r < m.RowCount(); ++r)
            got << m.Cell(r, Segment::Kind);
        QCOMPARE(got, kinds);
        for (int r = 0; r < m.RowCount(); ++r)
            QCOMPARE(m.Row(r).size(), 12);
    }

    void shortAndLongLines() {
        PlaylistModel m;
        m.LoadPlaylistText("0\tsrc\t\tTitle\t100\n1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14");
        QCOMPARE(m.RowCount(), 2);
        QCOMPARE(m.Cell(0, Segment::Volume), QString("100"));
        QVERIFY(m.Cell(0, Segment::QRText).isEmpty());
        QCOMPARE(m.Cell(1, Segment::QRText), QString("12")); // fields past the twelfth are dropped
        QCOMPARE(m.PlaylistText().split('\n')[1].count('\t'), 11);
    }

    // A line of millions of tabs gives its twelve cells without splitting the rest: the peak
    // memory of the whole process grows by far less than one list entry per tab would take.
    void lineOfTabsIsNotSplitWhole() {
        constexpr qsizetype tabs = 8 * 1024 * 1024;
        const QString line = QStringLiteral("0\tsrc\t\tTitle") + QString(tabs, '\t') + "end";
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        PlaylistModel m;
        m.LoadPlaylistText(line);
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        QCOMPARE(m.RowCount(), 1);
        QCOMPARE(m.Row(0), (QStringList{"0", "src", "", "Title", "", "", "", "", "", "", "", ""}));
        // Split whole, the list alone would take 24 bytes per tab (192 MiB here); the bound
        // leaves room for the sanitizer build's own bookkeeping (18 MiB seen there).
        const long grownKiB = after.ru_maxrss - before.ru_maxrss;
        QVERIFY2(grownKiB < 64 * 1024, qPrintable(QString::number(grownKiB)));
    }

    // Views get the start of a cell that a file or the service made megabytes long; editing and
    // storing get all of it.
    void viewsGetTheStartOfALongCell() {
        PlaylistModel m;
        const QString title(1024 * 1024, 'T');
        m.AddSegment({"0", "file:///a.mp4", "", title, "100"});
        const QString shown = m.index(0, Segment::Title).data(Qt::DisplayRole).toString();
        QVERIFY(shown.size() <= 300);
        QVERIFY(shown.startsWith("TTT"));
        QCOMPARE(m.index(0, Segment::Title).data(Qt::EditRole).toString(), title);
        QCOMPARE(m.Cell(0, Segment::Title), title);
    }

    void cellsCannotBreakRows() {
        PlaylistModel m;
        m.AddSegment({"0", "file:///a.mp4", "", "Title\twith\ntab\rand lines", "100"});
        m.SetCell(0, Segment::QRText, "x\ny");
        QCOMPARE(m.Cell(0, Segment::Title), QString("Title with tab and lines"));
        QCOMPARE(m.PlaylistText().count('\n'), 0);
        QCOMPARE(m.PlaylistText().count('\t'), 11);

        // Read from text: a stray CR inside a cell, and one left at the end of the twelfth cell
        // when a longer line is cut, are dropped, so storing and reading again changes nothing.
        m.LoadPlaylistText("0\ta\rb\t\tT\t100\t1\t2\t3\t4\t5\t6\tx\r\t13\r\n1\tc");
        QCOMPARE(m.Cell(0, Segment::Source), QString("ab"));
        QCOMPARE(m.Cell(0, Segment::QRText), QString("x"));
        const QString stored = m.PlaylistText();
        QVERIFY(!stored.contains('\r'));
        PlaylistModel again;
        again.LoadPlaylistText(stored);
        QCOMPARE(again.PlaylistText(), stored);
    }

    void numbersFromCells_data() {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<double>("number");
        QTest::addColumn<int>("integer");
        QTest::newRow("empty") << "" << 0.0 << 0;
        QTest::newRow("plain") << "100" << 100.0 << 100;
        QTest::newRow("decimal") << "12.75" << 12.75 << 12;
        QTest::newRow("negative") << "-3.9" << -3.9 << -3;
        QTest::newRow("trailing text") << "7px" << 7.0 << 7;
        QTest::newRow("leading blanks") << "  42" << 42.0 << 42;
        QTest::newRow("text") << "abc" << 0.0 << 0;
        QTest::newRow("sign only") << "-" << 0.0 << 0;
        QTest::newRow("huge") << "99999999999" << 99999999999.0 << 2147483647;
    }
    void numbersFromCells() {
        QFETCH(QString, cell);
        QFETCH(double, number);
        QFETCH(int, integer);
        QCOMPARE(Segment::Number(cell), number);
        QCOMPARE(Segment::Integer(cell), integer);
    }

    void editingOperations() {
        PlaylistModel m;
        for (const char* k : {"0", "1", "2", "3"})
            m.AddSegment({k, k, "", k, "100"});
        QCOMPARE(m.LastAddedRow(), 3);
        QVERIFY(m.moveRows({}, 0, 1, {}, 4)); // first to the end
        QCOMPARE(m.Cell(3, Segment::Kind), QString("0"));
        QVERIFY(m.moveRows({}, 3, 1, {}, 1));
        QCOMPARE(m.Cell(1, Segment::Kind), QString("0"));
        m.InsertRow(2, m.Row(1)); // duplicate
        QCOMPARE(m.RowCount(), 5);
        QCOMPARE(m.Row(2), m.Row(1));
        m.RemoveRow(0);
        QCOMPARE(m.Cell(0, Segment::Kind), QString("0"));
        m.RemoveRow(99);
        QCOMPARE(m.RowCount(), 4);
        QVERIFY(m.Cell(99, 0).isEmpty());
        m.DeleteAllRows();
        QCOMPARE(m.PlaylistText(), QString());
        QCOMPARE(m.LastAddedRow(), -1);
    }

    // The last-added row follows its row through moves and insertions above it.
    void lastAddedFollowsMoves() {
        PlaylistModel m;
        for (const char* k : {"a", "b", "c", "d", "e"})
            m.AddSegment({"1", k, "", k, "100"});
        const auto lastTitle = [&m] { return m.Cell(m.LastAddedRow(), Segment::Title); };
        QCOMPARE(lastTitle(), QString("e"));
        QVERIFY(m.moveRows({}, 4, 1, {}, 0)); // the row itself, to the top
        QCOMPARE(m.LastAddedRow(), 0);
        QVERIFY(m.moveRows({}, 1, 2, {}, 0)); // rows above it move over it
        QCOMPARE(lastTitle(), QString("e"));
        QVERIFY(m.moveRows({}, 0, 3, {}, 5)); // a block with it, to the end
        QCOMPARE(lastTitle(), QString("e"));
        QVERIFY(m.moveRows({}, 4, 1, {}, 0)); // another row from below to above it
        QCOMPARE(lastTitle(), QString("e"));
        m.InsertRow(0, m.Row(1));
        QCOMPARE(lastTitle(), QString("e"));
        m.AddSegment({"1", "f", "", "f", "100"});
        QVERIFY(m.moveRows({}, 0, 1, {}, 3)); // a row above it moves down, still above
        QCOMPARE(lastTitle(), QString("f"));
    }
};

QTEST_GUILESS_MAIN(TestPlaylistModel)
#include "tst_PlaylistModel.moc"
