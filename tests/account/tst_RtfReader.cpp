/*
 * Checks the RTF reader against small inline documents and one real file. Parse turns RTF bytes
 * into paragraphs of formatted runs, and Html turns them into HTML. Parse returns an Outcome, so
 * Ok is verified before Value is read. The data-driven case compares only the paragraphs' plain
 * text, so each row isolates one lexical rule. The other cases check run and paragraph formatting,
 * Unicode fallback counting, non-RTF input, HTML rendered back through a QTextDocument, and the
 * agreement file from the resources.
 */
#include "account/RtfReader.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

using Paragraphs = QList<RtfReader::Paragraph>;

class TestRtfReader : public QObject {
    Q_OBJECT
private slots:
    void text_data();
    void text();
    void formats();
    void unicodeFallbackAndParagraphs();
    void notRtf();
    void htmlRendersInTextDocument();
    void shippedAgreement();
};

// Input -> the paragraphs' plain text joined by "|".
void TestRtfReader::text_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QByteArray("{\\rtf1\\ansi Hello world\\par}") << "Hello world";
    QTest::newRow("two paragraphs") << QByteArray("{\\rtf1 One\\par Two\\par}") << "One|Two";
    // A last paragraph that no \par ends is still emitted, so "Two" appears as its own entry.
    QTest::newRow("last paragraph without par") << QByteArray("{\\rtf1 One\\par Two}") << "One|Two";
    // Raw CR and LF bytes in the source are not text, so "Hel\r\nlo\nthere" collapses into one
    // word.
    QTest::newRow("line breaks in source ignored")
        << QByteArray("{\\rtf1 Hel\r\nlo\nthere\\par}") << "Hellothere";
    // \'hh bytes are read as Windows-1252, as the row's name says, so bytes such as 80 give
    // printable characters as the expected string shows.
    QTest::newRow("hex escapes cp1252")
        << QByteArray("{\\rtf1 caf\\'e9 \\'93q\\'94 \\'80\\'a9\\par}")
        << QString::fromUtf8("café “q” €©");
    // \line becomes U+2028 rather than a newline, so the break stays inside the same paragraph.
    QTest::newRow("tab and line") << QByteArray("{\\rtf1 a\\tab b\\line c\\par}")
                                  << QString::fromUtf8("a\tb\u2028c");
    QTest::newRow("escaped specials") << QByteArray("{\\rtf1 \\{x\\} \\\\ y\\par}") << "{x} \\ y";
    // The single space after \b0 is its delimiter and is consumed, so of the two spaces only one
    // reaches the text.
    QTest::newRow("control word eats one space")
        << QByteArray("{\\rtf1 \\b bold\\b0  next\\par}") << "bold next";
    QTest::newRow("font and colour tables skipped")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0 Helvetica;}}{\\colortbl;\\red1\\green2\\blue3;}"
                      "\\f0 Body\\par}")
        << "Body";
    // A \* group is dropped whole, nested braces and text included, while the text after the group
    // is kept.
    QTest::newRow("ignorable destination skipped")
        << QByteArray("{\\rtf1 {\\*\\generator Writer 1.0;}{\\*\\unknownthing {nested} "
                      "text}Kept\\par}")
        << "Kept";
    QTest::newRow("info and stylesheet skipped")
        << QByteArray("{\\rtf1{\\info{\\title T}{\\author A}}{\\stylesheet{\\s0 Normal;}}X\\par}")
        << "X";
    // Control words with numeric parameters, negative ones like -12 included, are consumed whole
    // and give no text.
    QTest::newRow("unknown control words ignored")
        << QByteArray("{\\rtf1\\paperw12240\\margl1440\\foo-12 Text\\par}") << "Text";
    // \bin4 makes the next four bytes "}{}\" raw data; read as RTF they would close groups and
    // escape the brace that actually ends \pict.
    QTest::newRow("binary data skipped")
        << QByteArray("{\\rtf1{\\pict\\bin4 }{}\\}After\\par}") << "After";
    QTest::newRow("named punctuation")
        << QByteArray("{\\rtf1 \\ldblquote a\\rdblquote \\emdash \\lquote b\\rquote\\par}")
        << QString::fromUtf8("“a”—‘b’");
    QTest::newRow("non-breaking space")
        << QByteArray("{\\rtf1 a\\~b\\par}") << QString::fromUtf8("a\u00a0b");
    // A closing brace with no open group is ignored and reading goes on, so "b" joins "a" in one
    // paragraph.
    QTest::newRow("stray closing brace") << QByteArray("{\\rtf1 a}}b\\par}") << "ab";
    // \fldinst is skipped as an ignorable destination, and only the \fldrslt text is shown.
    QTest::newRow("field result kept, instruction skipped")
        << QByteArray("{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt site}}\\par}")
        << "site";
}

void TestRtfReader::text() {
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    const Outcome<Paragraphs> read = RtfReader::Parse(rtf);
    QVERIFY(read.Ok());
    const Paragraphs& paragraphs = read.Value();
    QStringList texts;
    for (const auto& p : paragraphs)
        texts << p.text();
    // Joining with "|" checks the paragraph count and each paragraph's text in one comparison.
    QCOMPARE(texts.join(QLatin1Char('|')), expected);
}

void TestRtfReader::formats() {
    const Paragraphs p =
        RtfReader::Parse("{\\rtf1\\fs20 n{\\b B\\i BI}\\ul U\\ulnone\\fs32 S\\plain P\\par"
                         "\\pard\\qc\\sb40\\sa120 Centred\\par\\qr R\\par\\pard L\\par}")
            .Value();
    QCOMPARE(p.size(), 4);
    const auto& runs = p[0].runs;
    // A new run starts whenever the character format changes, so n, B, BI, U, S and P give six
    // runs.
    QCOMPARE(runs.size(), 6);
    QCOMPARE(runs[0].text, QStringLiteral("n"));
    QCOMPARE(runs[0].halfPoints, 20);
    QVERIFY(!runs[0].bold);
    QCOMPARE(runs[1].text, QStringLiteral("B"));
    QVERIFY(runs[1].bold && !runs[1].italic);
    QCOMPARE(runs[2].text, QStringLiteral("BI"));
    QVERIFY(runs[2].bold && runs[2].italic);
    // The group ended: bold and italic are gone again.
    QCOMPARE(runs[3].text, QStringLiteral("U"));
    QVERIFY(runs[3].underline && !runs[3].bold && !runs[3].italic);
    QCOMPARE(runs[4].text, QStringLiteral("S"));
    QVERIFY(!runs[4].underline);
    // Sizes stay in RTF half-points, so \fs32 is stored as 32, which is 16 pt.
    QCOMPARE(runs[4].halfPoints, 32);
    QCOMPARE(runs[5].text, QStringLiteral("P"));
    // \plain clears the size to 0 along with the other character attributes.
    QCOMPARE(runs[5].halfPoints, 0);

    QCOMPARE(p[0].align, RtfReader::Align::Left);
    QCOMPARE(p[1].align, RtfReader::Align::Center);
    // \sb and \sa values are stored as written, with no unit conversion.
    QCOMPARE(p[1].spaceBefore, 40);
    QCOMPARE(p[1].spaceAfter, 120);
    QCOMPARE(p[2].align, RtfReader::Align::Right);
    // \pard resets the paragraph properties.
    QCOMPARE(p[3].align, RtfReader::Align::Left);
    QCOMPARE(p[3].spaceAfter, 0);
}

void TestRtfReader::unicodeFallbackAndParagraphs() {
    // \uN is followed by \ucN fallback characters (a \'hh counts as one); negative N wraps.
    const Paragraphs p = RtfReader::Parse("{\\rtf1 a\\u8364?b\\uc2\\u233\\'65\\'27c"
                                          "\\uc0\\u-3972 d\\u55357\\u56832\\par\\par}")
                             .Value();
    QCOMPARE(p.size(), 2);
    QCOMPARE(p[0].text(), QString::fromUtf8("a€béc") + QChar(0xF07C) + QStringLiteral("d") +
                              QString::fromUtf8("😀"));
    // The second \par closes an empty paragraph that still counts but has no runs.
    QVERIFY(p[1].runs.isEmpty());
}

void TestRtfReader::notRtf() {
    QVERIFY(!RtfReader::Parse("Just text").Ok());
    QVERIFY(!RtfReader::Parse("").Ok());
    QVERIFY(!RtfReader::Html("Just text").Ok());
    // Truncated documents still give what was read.
    const Outcome<Paragraphs> read = RtfReader::Parse("{\\rtf1 {\\b Cut");
    // An unclosed group at the end of input is not an error, and the text read so far forms the
    // last paragraph.
    QVERIFY(read.Ok());
    const Paragraphs& p = read.Value();
    QCOMPARE(p.size(), 1);
    QCOMPARE(p[0].text(), QStringLiteral("Cut"));
}

void TestRtfReader::htmlRendersInTextDocument() {
    QTextDocument doc;
    doc.setHtml(RtfReader::Html("{\\rtf1\\fs24 <a> & \"b\"\\tab {\\b Bold}{\\i It}{\\ul Un}"
                                "{\\fs40 Big}\\line x\\par\\qc Mid\\par\\par End\\par}")
                    .Value());
    // The four blocks are the first paragraph, "Mid", the empty paragraph from \par\par, and
    // "End"; \line adds no block.
    QCOMPARE(doc.blockCount(), 4);
    const QTextBlock first = doc.firstBlock();
    // Markup characters are text; the tab and the line break survive.
    QCOMPARE(first.text(),
             QStringLiteral("<a> & \"b\"\tBoldItUnBig") + QChar(0x2028) + QStringLiteral("x"));
    // Fragment positions are document-wide, so they are made relative to the block before the
    // offset of the word's first occurrence is tested; an unmatched word yields a default format.
    auto formatAt = [&](const QString& word) {
        const int at = first.text().indexOf(word);
        for (auto it = first.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.position() - first.position() <= at &&
                at < f.position() - first.position() + f.length())
                return f.charFormat();
        }
        return QTextCharFormat();
    };
    QCOMPARE(formatAt(QStringLiteral("Bold")).fontWeight(), int(QFont::Bold));
    QVERIFY(formatAt(QStringLiteral("It")).fontItalic());
    QVERIFY(formatAt(QStringLiteral("Un")).fontUnderline());
    // \fs40 is 40 half-points, which is 20 pt; \fs24 gives the 12 pt checked next.
    QCOMPARE(formatAt(QStringLiteral("Big")).fontPointSize(), 20.0);
    QCOMPARE(formatAt(QStringLiteral("<a>")).fontPointSize(), 12.0);
    QVERIFY(!formatAt(QStringLiteral("<a>")).fontItalic());
    QCOMPARE(first.next().text(), QStringLiteral("Mid"));
    // The alignment is tested as a bit because the block format may carry other alignment flags.
    QVERIFY(first.next().blockFormat().alignment() & Qt::AlignHCenter);
    QCOMPARE(doc.lastBlock().text(), QStringLiteral("End"));
}

void TestRtfReader::shippedAgreement() {
    QFile file(QStringLiteral(REELMONT_SOURCE_DIR "/resources/eula_en.rtf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const Outcome<Paragraphs> read = RtfReader::Parse(file.readAll());
    QVERIFY(read.Ok());
    const Paragraphs& p = read.Value();
    // More than ten paragraphs shows that \par breaks were honoured rather than the file being
    // read as one block.
    QVERIFY(p.size() > 10);
    QCOMPARE(p.first().text(), QStringLiteral("Reelmont End User License Agreement"));
    QVERIFY(p.first().runs.first().bold);
    QVERIFY(p.last().text().contains(QString::fromUtf8("Copyright © 2026 Brenlow.")));
    // A backslash left in any paragraph would be a control word leaking into the text; the
    // offending paragraph is printed.
    for (const auto& paragraph : p)
        QVERIFY2(!paragraph.text().contains(QLatin1Char('\\')), qPrintable(paragraph.text()));
}

QTEST_MAIN(TestRtfReader)
#include "tst_RtfReader.moc"
