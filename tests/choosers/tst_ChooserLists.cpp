/*
 * Checks, without windows, how ChooserLists turns the service's JSON list answers into entries,
 * video rows and playlist text, how it stores and shows names with ampersands, how it builds
 * request paths from row tags, and how QRText writes Wi-Fi texts. Most slots pair a _data table
 * with a slot that fetches each row's columns and compares results. The kind and into helpers
 * reduce an Outcome to a Parse value, so a row can name the failure it expects instead of only
 * success or failure.
 */
#include "choosers/ChooserLists.h"
#include "choosers/QRText.h"

#include <QtTest>

using namespace Qt::StringLiterals;
// How a list answer read: usable, not JSON at all, or JSON without the members we read.
enum class Parse { Ok, InvalidJson, Malformed };
// Registering Parse lets it serve as a QTest column type in addColumn<Parse> and QFETCH.
Q_DECLARE_METATYPE(Parse)

template <typename T> static Parse kind(const Outcome<T>& read) {
    // A read that converts to true is a usable answer, whatever its value holds.
    if (read)
        return Parse::Ok;
    // The failure kind rests only on the error text: any message starting with "not JSON" counts
    // as InvalidJson and every other failure as Malformed, so rewording that message in
    // ChooserLists moves rows between the two kinds.
    return read.Error().startsWith(u"not JSON"_s) ? Parse::InvalidJson : Parse::Malformed;
}

// The entries of a read, none when it failed.
template <typename T> static Parse into(const Outcome<T>& read, T* out) {
    *out = read.ValueOr(T());
    // The out value is overwritten on every call, with a default T on failure, so a failed read
    // after a good one leaves the list empty; this is why failing rows expect a count of 0.
    return kind(read);
}

// Reading the service's list answers and building the texts the choosers write, without windows.
class ChooserListsTest : public QObject {
    Q_OBJECT
private slots:
    // The fix-up stores the service's "&amp;" as "&&"; lists and popups show each "&&" as one.
    void names_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << u"Implants"_s << u"Implants"_s << u"Implants"_s;
        // The entity becomes "&&", which ShownText turns back into one "&" for display.
        QTest::newRow("entity") << u"Cosmetic &amp; Whitening"_s << u"Cosmetic && Whitening"_s
                                << u"Cosmetic & Whitening"_s;
        // Only the first "&amp;" is replaced; the second stays as written in both stored and shown
        // text.
        QTest::newRow("first only")
            << u"A &amp; B &amp; C"_s << u"A && B &amp; C"_s << u"A & B &amp; C"_s;
        QTest::newRow("any case") << u"A &AMP; B"_s << u"A && B"_s << u"A & B"_s;
        // A bare "amp;" with no ampersand before it is stored as a single "&", not "&&".
        QTest::newRow("bare amp;") << u"Xamp;Y"_s << u"X&Y"_s << u"X&Y"_s;
        QTest::newRow("at the start") << u"amp;Y"_s << u"&Y"_s << u"&Y"_s;
        QTest::newRow("single ampersand kept")
            << u"Tom & Jerry"_s << u"Tom & Jerry"_s << u"Tom & Jerry"_s;
        QTest::newRow("ampersand at the end") << u"Tom &"_s << u"Tom &"_s << u"Tom &"_s;
        // ShownText halves each pair, so "&&&&" shows as "&&" and "&&" as "&".
        QTest::newRow("pairs shown one each")
            << u"A &&&& B && C"_s << u"A &&&& B && C"_s << u"A && B & C"_s;
        // In an odd run the pair shows as one and the leftover stays, giving "&&" from three.
        QTest::newRow("three in a row") << u"A &&& B"_s << u"A &&& B"_s << u"A && B"_s;
    }
    void names() {
        QFETCH(QString, name);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(ChooserLists::FixedName(name), stored);
        // The stored text feeds ShownText, so each row checks both steps as a chain.
        QCOMPARE(ChooserLists::ShownText(stored), shown);
    }

    void namesAndSlugs_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Parse>("parse");
        QTest::addColumn<int>("count");
        // Names may repeat and members other than name and slug are ignored; the slug becomes the
        // entry's tag.
        QTest::newRow("two") << QByteArray(
                                    R"([{"name":"A","slug":"a","id":1},{"name":"A","slug":"b"}])")
                             << Parse::Ok << 2;
        QTest::newRow("empty") << QByteArray("[]") << Parse::Ok << 0;
        // Cut-off text, HTML and an empty body all fail as not JSON.
        QTest::newRow("truncated") << QByteArray(R"([{"name":"A")") << Parse::InvalidJson << 0;
        QTest::newRow("html") << QByteArray("<html>busy</html>") << Parse::InvalidJson << 0;
        QTest::newRow("empty body") << QByteArray() << Parse::InvalidJson << 0;
        // A lone object is valid JSON but not a list, so it is Malformed rather than InvalidJson.
        QTest::newRow("object") << QByteArray(R"({"name":"A","slug":"a"})") << Parse::Malformed
                                << 0;
        QTest::newRow("number slug")
            << QByteArray(R"([{"name":"A","slug":1}])") << Parse::Malformed << 0;
        QTest::newRow("null name")
            << QByteArray(R"([{"name":null,"slug":"a"}])") << Parse::Malformed << 0;
        // Every element must be an object with text name and slug; one wrong element spoils the
        // whole list.
        QTest::newRow("text element") << QByteArray(R"(["a"])") << Parse::Malformed << 0;
    }
    void namesAndSlugs() {
        QFETCH(QByteArray, body);
        QFETCH(Parse, parse);
        QFETCH(int, count);
        QList<ChooserLists::Entry> entries;
        QCOMPARE(into(ChooserLists::NamesAndSlugs(body), &entries), parse);
        QCOMPARE(entries.size(), count);
        // Only the "two" row has entries to look into.
        if (count == 2) {
            QCOMPARE(entries[1].name, u"A"_s);
            QCOMPARE(entries[1].tag, u"b"_s);
        }
    }

    // Ids are whole numbers (written in decimal) or texts, kept as the row tag.
    void namesAndIds() {
        QList<ChooserLists::Entry> entries;
        QCOMPARE(
            into(
                ChooserLists::NamesAndIds(
                    R"([{"name":"Kids &amp; Teens","id":7},{"name":"B","id":"12"},{"name":"C","id":-3}])"),
                &entries),
            Parse::Ok);
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries[0].name, u"Kids && Teens"_s);
        QCOMPARE(entries[0].tag, u"7"_s);
        QCOMPARE(entries[1].tag, u"12"_s);
        QCOMPARE(entries[2].tag, u"-3"_s);
        // A number id must be whole; 1.5 makes the list unusable.
        QCOMPARE(into(ChooserLists::NamesAndIds(R"([{"name":"A","id":1.5}])"), &entries),
                 Parse::Malformed);
        QCOMPARE(into(ChooserLists::NamesAndIds(R"([{"name":"A"}])"), &entries), Parse::Malformed);
        QCOMPARE(into(ChooserLists::NamesAndIds(R"([{"name":"A","id":null}])"), &entries),
                 Parse::Malformed);
        // Ids that would climb out of the path they are put in.
        QCOMPARE(into(ChooserLists::NamesAndIds(R"([{"name":"A","id":".."}])"), &entries),
                 Parse::Malformed);
        QCOMPARE(into(ChooserLists::NamesAndIds(R"([{"name":"A","id":"."}])"), &entries),
                 Parse::Malformed);
    }

    void videos() {
        QList<QStringList> rows;
        QCOMPARE(
            into(ChooserLists::Videos(
                     R"([{"name":"Refer a Friend &amp; Save","slug":"refer-a-friend","qr_type":1,
                         "qr_left":"0.70","qr_top":"0.10","qr_width":"0.20","qr_forecolor":"0",
                         "qr_backcolor":"16777215","id":304}])"),
                 &rows),
            Parse::Ok);
        QCOMPARE(rows.size(), 1);
        // A video row keeps slug, fixed name, qr_type as text, then the position and colour texts
        // in that order.
        QCOMPARE(rows[0], (QStringList{u"refer-a-friend"_s, u"Refer a Friend && Save"_s, u"1"_s,
                                       u"0.70"_s, u"0.10"_s, u"0.20"_s, u"0"_s, u"16777215"_s}));
        // The segment spreads the video row over twelve cells: "3" first, the slug as source, an
        // empty cell, the title, "100", the six QR values and an empty last cell.
        QCOMPARE(ChooserLists::MarketingSegment(rows[0]).Cells(),
                 (QStringList{u"3"_s, u"refer-a-friend"_s, QString(), u"Refer a Friend && Save"_s,
                              u"100"_s, u"1"_s, u"0.70"_s, u"0.10"_s, u"0.20"_s, u"0"_s,
                              u"16777215"_s, QString()}));
        // Wrong-typed members make the list unusable.
        QCOMPARE(into(ChooserLists::Videos(R"([{"name":"A","slug":"a","qr_type":"1","qr_left":"0",
            "qr_top":"0","qr_width":"0","qr_forecolor":"0","qr_backcolor":"0"}])"),
                      &rows),
                 Parse::Malformed);
        QCOMPARE(into(ChooserLists::Videos(R"([{"name":"A","slug":"a","qr_type":1,"qr_left":0.5,
            "qr_top":"0","qr_width":"0","qr_forecolor":"0","qr_backcolor":"0"}])"),
                      &rows),
                 Parse::Malformed);
        QCOMPARE(into(ChooserLists::Videos("[]"), &rows), Parse::Ok);
        QVERIFY(rows.isEmpty());
    }

    void qrTypeOf_data() {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<int>("type");
        QTest::newRow("0") << u"0"_s << 0;
        QTest::newRow("1") << u"1"_s << 1;
        QTest::newRow("2") << u"2"_s << 2;
        QTest::newRow("negative") << u"-2"_s << 0;
        QTest::newRow("empty") << QString() << 0;
        // Negative and empty cells give 0, and a fraction keeps only its whole part, 2.7 giving 2.
        QTest::newRow("fraction") << u"2.7"_s << 2;
    }
    void qrTypeOf() {
        QFETCH(QString, cell);
        QFETCH(int, type);
        // The list is sized to VideoColumnCount so the QRType index exists; every other cell is
        // left empty.
        QStringList video(ChooserLists::VideoColumnCount);
        video[ChooserLists::QRType] = cell;
        QCOMPARE(ChooserLists::QRTypeOf(video), type);
    }

    // Category tags: > 0 names the category, 0 the recent videos, negative nothing at all.
    void videoListPath_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("path");
        QTest::newRow("added recently") << u"0"_s << u"/api/list-marketing/latest"_s;
        QTest::newRow("7") << u"7"_s << u"/api/list-marketing/7"_s;
        // A tag that is not a number falls back to the latest list, as 0 does.
        QTest::newRow("no number") << u"seasonal"_s << u"/api/list-marketing/latest"_s;
        // A negative tag yields an empty path, meaning no list to fetch.
        QTest::newRow("negative") << u"-3"_s << QString();
        // An id from the answer stays one segment of the path.
        QTest::newRow("slash and dots") << u"5/../../user-playlist/1"_s
                                        << u"/api/list-marketing/5%2F..%2F..%2Fuser-playlist%2F1"_s;
        QTest::newRow("query") << u"5?x=1#y"_s << u"/api/list-marketing/5%3Fx%3D1%23y"_s;
    }
    void videoListPath() {
        QFETCH(QString, tag);
        QFETCH(QString, path);
        QCOMPARE(ChooserLists::VideoListPath(tag), path);
    }

    void playlistPath() {
        QCOMPARE(ChooserLists::PlaylistPath(u"42"_s), u"/api/list-playlist/42"_s);
        // Playlist ids are encoded the same way, so "../practices/17" stays one segment.
        QCOMPARE(ChooserLists::PlaylistPath(u"../practices/17"_s),
                 u"/api/list-playlist/..%2Fpractices%2F17"_s);
    }

    // The last element's content wins, with its line ends made line feeds.
    void playlistContent() {
        QString content;
        QCOMPARE(
            into(ChooserLists::PlaylistContent(R"([{"id":3,"content":"a\r\nb\rc\n"}])"), &content),
            Parse::Ok);
        // Both "\r\n" and a lone "\r" become "\n"; the trailing "\n" is kept.
        QCOMPARE(content, u"a\nb\nc\n"_s);
        QCOMPARE(
            into(ChooserLists::PlaylistContent(R"([{"content":"x"},{"content":"y"}])"), &content),
            Parse::Ok);
        QCOMPARE(content, u"y"_s);
        // An empty list is a usable answer with empty content, not a failure.
        QCOMPARE(into(ChooserLists::PlaylistContent("[]"), &content), Parse::Ok);
        QCOMPARE(content, QString());
        QCOMPARE(into(ChooserLists::PlaylistContent(R"([{"content":5}])"), &content),
                 Parse::Malformed);
        QCOMPARE(into(ChooserLists::PlaylistContent("nope"), &content), Parse::InvalidJson);
    }

    // The Wi-Fi texts, exactly: nothing trimmed, the format's own characters escaped with a
    // backslash in name and password, the password only where it belongs.
    void wifiText_data() {
        QTest::addColumn<int>("security");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("text");
        // An open network writes T:nopass and leaves out the P: field even when a password is
        // given.
        QTest::newRow("open ignores the password") << int(QRText::OpenNetwork) << u"Guest"_s
                                                   << u"secret"_s << u"WIFI:T:nopass;S:Guest;;"_s;
        QTest::newRow("WPA") << int(QRText::WPA) << u"Guest"_s << u"smile123"_s
                             << u"WIFI:T:WPA;S:Guest;P:smile123;;"_s;
        QTest::newRow("WEP") << int(QRText::WEP) << u"Guest"_s << u"smile123"_s
                             << u"WIFI:T:WEP;S:Guest;P:smile123;;"_s;
        // Leading and trailing spaces survive, and each of ; : , " and backslash gets a backslash
        // before it, in name and password alike.
        QTest::newRow("specials escaped, spaces kept")
            << int(QRText::WPA) << u" Caf\u00e9;Lounge:1,\"x\"\\ "_s << u"p;a:s\\s "_s
            << u"WIFI:T:WPA;S: Caf\u00e9\\;Lounge\\:1\\,\\\"x\\\"\\\\ ;P:p\\;a\\:s\\\\s ;;"_s;
        QTest::newRow("open network escapes its name")
            << int(QRText::OpenNetwork) << u"a;b"_s << u"x;y"_s << u"WIFI:T:nopass;S:a\\;b;;"_s;
        QTest::newRow("only specials") << int(QRText::WEP) << u"\\"_s << u";,:\""_s
                                       << u"WIFI:T:WEP;S:\\\\;P:\\;\\,\\:\\\";;"_s;
        // Empty name and password still write their S: and P: fields.
        QTest::newRow("empty fields")
            << int(QRText::WEP) << QString() << QString() << u"WIFI:T:WEP;S:;P:;;"_s;
    }
    void wifiText() {
        QFETCH(int, security);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, text);
        QCOMPARE(QRText::Wifi(security, name, password), text);
    }
};

// The tests touch no widgets, so they run without a GUI application.
QTEST_GUILESS_MAIN(ChooserListsTest)
#include "tst_ChooserLists.moc"
