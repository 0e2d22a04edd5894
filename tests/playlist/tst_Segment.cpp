#include "playlist/PlaylistFiles.h"
#include "playlist/PlaylistModel.h"
#include "playlist/Segment.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// Needed so the data tables can hold Segment and Segment::Type columns and QFETCH can read them
// back.
Q_DECLARE_METATYPE(Segment)
Q_DECLARE_METATYPE(Segment::Type)

class TestSegment : public QObject {
    Q_OBJECT

private slots:
    // Rows come back exactly as they were read, whatever their cells say, while the program reads
    // kind, volume and QR code as numbers.
    void roundTripsOddCells_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<Segment::Type>("type");
        QTest::addColumn<int>("volume");
        QTest::addColumn<double>("qrLeft");
        using T = Segment::Type;
        QTest::newRow("plain marketing")
            << u"3\tspring\t\tSpring\t80\t2\t0.70\t0.10\t0.20\t0\t16777215\tWIFI:S:x;;"_s
            << T::Marketing << 80 << 0.7;
        // Only the leading number counts: "050" reads as 50 and "12.5px" as 12.5; the empty QR
        // cells stay empty in Line().
        QTest::newRow("leading zero and units")
            << u"3\tspring\t\tSpring\t050\t1\t12.5px\t\t\t\t\t"_s << T::Marketing << 50 << 12.5;
        // Kind 7 maps to Unknown yet stays "7" in the text; the non-numeric QR cells "x", "y", "z"
        // read as 0.
        QTest::newRow("unknown kind kept")
            << u"7\tsome-slug\tbadge\tLater Kind\t100\tx\ty\tz\t\t\t\t"_s << T::Unknown << 100
            << 0.0;
        // Blanks around a number are skipped and a fraction is cut, not rounded: " 1.9 " is kind 1
        // and " 100.9" is volume 100.
        QTest::newRow("kind with blanks and fraction")
            << u" 1.9 \tbrushing\t\tBrushing\t 100.9\t\t\t\t\t\t\t"_s << T::Education << 100 << 0.0;
        // "abc" reads as 0, the movie-file kind, and "loud" as volume 0; "-.5e3" gives -0.5, so
        // the exponent is not read.
        QTest::newRow("text where numbers go")
            << u"abc\tfile:///a.mp4\t\tA\tloud\t\t-.5e3\t\t\t\t\t"_s << T::MovieFile << 0 << -0.5;
        // Eleven tabs give twelve empty cells, each read as 0.
        QTest::newRow("empty row") << u"\t\t\t\t\t\t\t\t\t\t\t"_s << T::MovieFile << 0 << 0.0;
        // A negative volume is kept as -5.
        QTest::newRow("not latin") << u"2\tdQw4w9WgXcQ\t\tZähne \u6B6F & Co\t-5\t\t\t\t\t\t\t"_s
                                   << T::YouTube << -5 << 0.0;
    }
    void roundTripsOddCells() {
        QFETCH(QString, line);
        QFETCH(Segment::Type, type);
        QFETCH(int, volume);
        QFETCH(double, qrLeft);

        const Segment segment = Segment::FromCells(line.split(u'\t'));
        QCOMPARE(segment.KindType(), type);
        QCOMPARE(segment.VolumeLevel(), volume);
        QCOMPARE(segment.QR().left, qrLeft);
        QCOMPARE(segment.Line(), line);

        // Two rows through the playlist text, an exported file and back: the same bytes.
        PlaylistModel model;
        // No final line end, so PlaylistText() must return exactly these two rows.
        const QString text = line + u'\n' + line;
        model.LoadPlaylistText(text);
        QCOMPARE(model.RowCount(), 2);
        QCOMPARE(model.At(1), segment);
        QCOMPARE(model.PlaylistText(), text);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"round.rmpl"_s);
        QVERIFY(PlaylistFiles::Write(path, model.PlaylistText()));
        const Outcome<QString> back = PlaylistFiles::Read(path);
        QVERIFY(back.Ok());
        // Import drops empty rows, the file's final line end among them.
        PlaylistModel again;
        // The file text may end with a line end, which loads as one more, empty row.
        again.LoadPlaylistText(Segment::NormalizeLineEnds(back.Value()));
        again.RemoveEmptyRows();
        // The model is cleaned as well, since in the "empty row" case both of its rows are empty
        // and get removed.
        model.RemoveEmptyRows();
        QCOMPARE(again.PlaylistText(), model.PlaylistText());
    }

    // Short numbers are read without a full parse: the same value to the last bit.
    void numbersAsAFullParse_data() {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("number"); // the part a full parse reads
        // For these cells the full parse reads the whole cell, so the cell is also the expected
        // number.
        for (const char* n :
             {"0.1", "0.70", "0.15", "-0.3", "+.5", "5.", "99.99999999999", "0", "123456789012345",
              "1234567890123456789", "0.000000000000001", "3.14159265358979323846", "2147483648"})
            QTest::newRow(n) << QString::fromLatin1(n) << QString::fromLatin1(n);
        QTest::newRow("units after") << u" 12.5px"_s << u"12.5"_s;
        QTest::newRow("second point") << u"1.2.3"_s << u"1.2"_s;
        // A sign and a point with no digits read as 0.
        QTest::newRow("point alone") << u"-."_s << u"0"_s;
        // A digit outside ASCII is not read as a number.
        QTest::newRow("other digits") << u"\u0663"_s << u"0"_s;
    }
    void numbersAsAFullParse() {
        QFETCH(QString, cell);
        QFETCH(QString, number);
        const double expected = number.toDouble();
        // Exact comparison on purpose; on failure, 17 significant digits show which bits differ.
        QVERIFY2(Segment::Number(cell) == expected,
                 qPrintable(QString::number(Segment::Number(cell), 'g', 17)));
    }

    void rowsTheProgramMakes_data() {
        QTest::addColumn<Segment>("made");
        QTest::addColumn<QStringList>("cells");
        // An empty cell where the factory leaves a field unset.
        const QString none;
        QTest::newRow("movie file")
            << Segment::MovieFile(u"file:///v/My%20Clip.mp4"_s, u"My Clip.mp4"_s)
            << QStringList{u"0"_s,   u"file:///v/My%20Clip.mp4"_s,
                           none,     u"My Clip.mp4"_s,
                           u"100"_s, none,
                           none,     none,
                           none,     none,
                           none,     none};
        QTest::newRow("education video")
            << Segment::ServiceVideo(Segment::Type::Education, u"brushing-en"_s, u"Brushing"_s)
            << QStringList{u"1"_s,   u"brushing-en"_s,
                           none,     u"Brushing"_s,
                           u"100"_s, none,
                           none,     none,
                           none,     none,
                           none,     none};
        // The tab in the title becomes a space, so the row still splits into twelve cells.
        QTest::newRow("greeting") << Segment::ServiceVideo(Segment::Type::Marketing, u"new-year"_s,
                                                           u"Happy\tNew Year"_s)
                                  << QStringList{u"3"_s,   u"new-year"_s, none, u"Happy New Year"_s,
                                                 u"100"_s, none,          none, none,
                                                 none,     none,          none, none};
        // A line break in the title also becomes a space, keeping the row on one line.
        QTest::newRow("YouTube") << Segment::YouTube(u"dQw4w9WgXcQ"_s, u"Line\nbreak"_s)
                                 << QStringList{u"2"_s,   u"dQw4w9WgXcQ"_s,
                                                none,     u"Line break"_s,
                                                u"100"_s, none,
                                                none,     none,
                                                none,     none,
                                                none,     none};
        // The six QR values fill the cells from the QR type onwards; the QR text cell, the last,
        // stays empty.
        QTest::newRow("marketing with QR code")
            << Segment::Marketing(u"refer"_s, u"Refer"_s,
                                  {u"1"_s, u"0.70"_s, u"0.10"_s, u"0.20"_s, u"0"_s, u"16777215"_s})
            << QStringList{u"3"_s,    u"refer"_s, none,      u"Refer"_s, u"100"_s,      u"1"_s,
                           u"0.70"_s, u"0.10"_s,  u"0.20"_s, u"0"_s,     u"16777215"_s, none};
    }
    void rowsTheProgramMakes() {
        QFETCH(Segment, made);
        QFETCH(QStringList, cells);
        QCOMPARE(made.Cells(), cells);
        // Reading the cells back gives an equal segment, so the factories make nothing that
        // FromCells would read differently.
        QCOMPARE(made, Segment::FromCells(cells));
        QCOMPARE(made.VolumeLevel(), 100);
    }

    void marketingQRCode() {
        // Foreground "255" and background "0" are kept as the text given; only type, top and width
        // are compared as numbers.
        Segment s = Segment::Marketing(u"wifi"_s, u"Wi-Fi"_s,
                                       {u"2"_s, u"0.8"_s, u"0.6"_s, u"0.15"_s, u"255"_s, u"0"_s});
        QCOMPARE(s.QR().type, 2);
        QCOMPARE(s.QR().top, 0.6);
        QCOMPARE(s.QR().width, 0.15);
        QCOMPARE(s.QR().foreColor, u"255"_s);
        QVERIFY(s.QR().text.isEmpty());
        // The QR dialog fills the text in later; the numbers follow every edit.
        s.SetCell(Segment::QRText, u"WIFI:T:WPA;S:Guest;;"_s);
        s.SetCell(Segment::Volume, u"42"_s);
        QCOMPARE(s.QR().text, u"WIFI:T:WPA;S:Guest;;"_s);
        QCOMPARE(s.VolumeLevel(), 42);
        // A copy carries no overlay.
        const Segment copy = s.WithoutQR();
        QCOMPARE(copy.QR().type, 0);
        // Every cell before the QR type is carried over unchanged.
        QCOMPARE(copy.Cells().mid(0, Segment::QRType), s.Cells().mid(0, Segment::QRType));
        QVERIFY(copy.Cell(Segment::QRText).isEmpty());
    }

    // What tells the playback window a row prepared ahead was edited: any changed text, even one
    // that reads as the same number (it is stored as it stands).
    void equalityIsText() {
        // Only five cells are given.
        const Segment a = Segment::FromCells({u"1"_s, u"b"_s, {}, u"B"_s, u"100"_s});
        Segment b = a;
        QCOMPARE(a, b);
        // "0100" reads as the same volume 100, yet the text differs, so the segments are unequal.
        b.SetCell(Segment::Volume, u"0100"_s);
        QCOMPARE(b.VolumeLevel(), a.VolumeLevel());
        QVERIFY(!(a == b));
        // Setting the original text back makes the segments equal again.
        b.SetCell(Segment::Volume, u"100"_s);
        QCOMPARE(a, b);
        b.SetCell(Segment::Title, u"C"_s);
        QVERIFY(!(a == b));
    }
};

// Runs with a core application only, no widgets.
QTEST_GUILESS_MAIN(TestSegment)
#include "tst_Segment.moc"
