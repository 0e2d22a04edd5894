#include "base/OutsideText.h"
#include "base/SystemLog.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class OutsideTextTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        SystemLog::SetCapture(true);
        SystemLog::ClearCaptured();
    }

    // Cut on whole characters: what is kept is a start of the text, "…" marks the cut, and the
    // result never splits a surrogate pair or a letter from its combining marks.
    void cutsOnWholeCharacters_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("length");
        QTest::addColumn<QString>("expected");
        const QString grinning = u"\U0001F600"_s; // two UTF-16 units
        const QString accented = u"e\u0301"_s;    // e + combining acute
        QTest::newRow("fits") << u"abcde"_s << qsizetype(5) << u"abcde"_s;
        QTest::newRow("one too long") << u"abcdef"_s << qsizetype(5) << u"abcd\u2026"_s;
        QTest::newRow("surrogate pair across the cut")
            << u"abc"_s + grinning + u"xyz"_s << qsizetype(5) << u"abc\u2026"_s;
        QTest::newRow("surrogate pair just fits")
            << u"ab"_s + grinning + u"xyz"_s << qsizetype(5) << u"ab"_s + grinning + u"\u2026"_s;
        QTest::newRow("combining mark after the cut")
            << u"abc"_s + accented + u"xyz"_s << qsizetype(5) << u"abc\u2026"_s;
        QTest::newRow("stacked marks")
            << u"a"_s + u"e\u0301\u0302\u0303"_s + u"z"_s << qsizetype(4) << u"a\u2026"_s;
        QTest::newRow("one character longer than the room")
            << u"e"_s + QString(50, QChar(0x0301)) << qsizetype(10) << u"\u2026"_s;
    }
    void cutsOnWholeCharacters() {
        QFETCH(QString, text);
        QFETCH(qsizetype, length);
        QFETCH(QString, expected);
        const QString cut = OutsideText::Cut(text, length);
        QCOMPARE(cut, expected);
        QVERIFY(cut.size() <= length);
    }

    // Megabytes of text come out as a few hundred characters for the screen; the log gets a
    // longer start, once, and only when something was cut.
    void showsTheStartAndLogsTheRest() {
        const QString huge = QString(4 * 1024 * 1024, u'x');
        const QString shown = OutsideText::Shown(huge);
        QCOMPARE(shown.size(), OutsideText::ShownLength);
        QVERIFY(shown.endsWith(u'\u2026'));
        QCOMPARE(SystemLog::Captured().size(), 1);
        const QString logged = SystemLog::Captured().first();
        QVERIFY(logged.endsWith(QString(100, u'x') + u'\u2026'));
        QVERIFY(logged.size() <= OutsideText::LoggedLength + 100);

        SystemLog::ClearCaptured();
        QCOMPARE(OutsideText::Shown(u"Not found"_s), u"Not found"_s);
        QVERIFY(SystemLog::Captured().isEmpty());
    }

    // Bytes are decoded only as far as the log keeps them; a character split by that bound does
    // not come out as a broken one.
    void decodesABoundedStart() {
        QByteArray bytes;
        while (bytes.size() < 4 * 1024 * 1024)
            bytes += "\xC3\xA9"; // é
        const QString text = OutsideText::FromUtf8(bytes);
        QCOMPARE(text.size(), OutsideText::LoggedLength);
        QCOMPARE(text.left(text.size() - 1), QString(text.size() - 1, QChar(0xE9)));
        QVERIFY(text.endsWith(u'\u2026'));
        QCOMPARE(OutsideText::FromUtf8("{\"message\":\"Unauthenticated.\"}"),
                 u"{\"message\":\"Unauthenticated.\"}"_s);
    }
};

QTEST_GUILESS_MAIN(OutsideTextTest)
#include "tst_OutsideText.moc"
