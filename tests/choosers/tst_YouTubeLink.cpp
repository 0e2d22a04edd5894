/*
 * Checks how YouTube links are read and turned into addresses. Extract pulls a video ID out of
 * pasted text, and IsVideoID decides which IDs may be used. PlayerPage and OEmbedAddress build
 * addresses from an ID, and TitleOf reads the title out of an oEmbed reply body. Each `_data` slot
 * feeds the slot of the same name, so QtTest runs that body once per row.
 */
#include "choosers/YouTubeLink.h"
#include "playback/YouTubeAddress.h"
#include "support/TestMain.h"

using namespace Qt::StringLiterals;

// Reading the video ID out of the link forms the chooser invites, and the addresses built
// from it.
class YouTubeLinkTest : public QObject {
    Q_OBJECT
private slots:
    void pattern() {
        // The pattern as YouTube links have always been read here: 75 characters, no changes.
        QCOMPARE(YouTubeLink::Pattern().pattern().size(), 75);
        // An invalid expression would match nothing, so every matching row in `extract` would then
        // fail for that reason alone.
        QVERIFY(YouTubeLink::Pattern().isValid());
    }

    void extract_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matched");
        QTest::addColumn<QString>("id");
        // Only the ID is returned: the list parameter after `&` and the fragment after `#` are
        // left out.
        QTest::newRow("watch") << u"https://www.youtube.com/watch?v=hT5mK2pQx9A&list=PL1#t=4"_s
                               << true << u"hT5mK2pQx9A"_s;
        // Scheme, host and path in capitals still match, while the ID keeps its own mixed case.
        QTest::newRow("watch, upper case")
            << u"HTTPS://WWW.YOUTUBE.COM/WATCH?V=hT5mK2pQx9A"_s << true << u"hT5mK2pQx9A"_s;
        QTest::newRow("short with time")
            << u"https://youtu.be/Zq3vN8rLw1E?t=30"_s << true << u"Zq3vN8rLw1E"_s;
        // The ID ends at the `?`, so the rel parameter is not taken with it.
        QTest::newRow("embed") << u"https://www.youtube.com/embed/Lm7cB4yUe6S?rel=0"_s << true
                               << u"Lm7cB4yUe6S"_s;
        QTest::newRow("v") << u"http://www.youtube.com/v/Rb2Xk9TfW0c#x"_s << true
                           << u"Rb2Xk9TfW0c"_s;
        QTest::newRow("user channel")
            << u"youtube.com/user/Foo#p/u/1/Kp4Wd8sNe2Q"_s << true << u"Kp4Wd8sNe2Q"_s;
        // The first parameter is taken with its value; YouTube then finds no such video.
        QTest::newRow("watch, v not first")
            << u"https://www.youtube.com/watch?feature=share&v=hT5mK2pQx9A"_s << true
            << u"feature=share"_s;
        // Text in no link form is not a match and leaves the ID empty, even when it has the exact
        // shape of an ID.
        QTest::newRow("bare ID") << u"hT5mK2pQx9A"_s << false << QString();
        QTest::newRow("other site") << u"https://vimeo.com/12345"_s << false << QString();
        QTest::newRow("empty") << QString() << false << QString();
    }
    // Every row, matched or not, must leave the error text empty, so a match is judged by
    // `matched` and `id` alone.
    void extract() {
        QFETCH(QString, text);
        QFETCH(bool, matched);
        QFETCH(QString, id);
        const YouTubeLink::Extraction found = YouTubeLink::Extract(text);
        QCOMPARE(found.matched, matched);
        QCOMPARE(found.id, id);
        QVERIFY(found.error.isEmpty());
    }

    void videoIDs_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << u"hT5mK2pQx9A"_s << true;
        // A six-character ID passes, so an eleven-character length is not required; dash and
        // underscore count as ID characters.
        QTest::newRow("dash and underscore") << u"a-b_C9"_s << true;
        QTest::newRow("empty") << QString() << false;
        // The text taken from a link whose first parameter is not v is refused here, so it cannot
        // become a player address.
        QTest::newRow("query") << u"feature=share"_s << false;
        QTest::newRow("path") << u"../../api/x"_s << false;
        QTest::newRow("space") << u"ab cd"_s << false;
        QTest::newRow("percent") << u"ab%2Fcd"_s << false;
        // Only ASCII letters count, so an accented one is refused.
        QTest::newRow("non-ASCII letter") << u"abcdé"_s << false;
    }
    // PlayerPage must agree with IsVideoID: every refused ID gives an invalid address rather than
    // one that carries the text.
    void videoIDs() {
        QFETCH(QString, id);
        QFETCH(bool, valid);
        QCOMPARE(YouTubeAddress::IsVideoID(id), valid);
        QCOMPARE(YouTubeAddress::PlayerPage(u"svc.example:8443"_s, id, 100, false).isValid(),
                 valid);
    }

    void addresses() {
        // The watch address is nested as the url parameter without a scheme. Fully encoded, its ?
        // and = become %3F and %3D, while the & before format stays a separator.
        QCOMPARE(YouTubeLink::OEmbedAddress(u"www.youtube.com"_s, u"hT5mK2pQx9A"_s)
                     .toString(QUrl::FullyEncoded),
                 u"https://www.youtube.com/oembed?url=www.youtube.com/watch%3Fv%3DhT5mK2pQx9A"
                 "&format=json"_s);
        // A port in the host string is kept as given. The volume (80) becomes the last path
        // segment, and with controls off no query is added.
        QCOMPARE(YouTubeAddress::PlayerPage(u"svc.example:8443"_s, u"hT5mK2pQx9A"_s, 80, false)
                     .toString(QUrl::FullyEncoded),
                 u"https://svc.example:8443/youtube/hT5mK2pQx9A/80"_s);
        // With controls on, controls=1 is the only query parameter, and a host without a port
        // gives an address without one.
        QCOMPARE(YouTubeAddress::PlayerPage(u"svc.example"_s, u"hT5mK2pQx9A"_s, 80, true)
                     .toString(QUrl::FullyEncoded),
                 u"https://svc.example/youtube/hT5mK2pQx9A/80?controls=1"_s);
        // A volume from a loaded playlist that is out of range reaches the page in range.
        QVERIFY(YouTubeAddress::PlayerPage(u"h"_s, u"x"_s, 250, false).path().endsWith(u"/100"_s));
        // Below the range the volume becomes 0, just as 250 above it becomes 100.
        QVERIFY(YouTubeAddress::PlayerPage(u"h"_s, u"x"_s, -5, false).path().endsWith(u"/0"_s));
    }

    void titles_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("title");
        // The title comes back exactly as it stands in the reply: the entity &amp; is not turned
        // into &.
        QTest::newRow("title with ampersand")
            << QByteArray(R"({"title":"Crowns &amp; Bridges & You","author_name":"x"})") << true
            << u"Crowns &amp; Bridges & You"_s;
        QTest::newRow("not JSON") << QByteArray("<html>Not Found</html>") << false << QString();
        // An Ok result needs a JSON object whose title member is a string. A body that does not
        // parse, an array, a missing member or a number each fail.
        QTest::newRow("array") << QByteArray(R"(["title"])") << false << QString();
        QTest::newRow("no title") << QByteArray(R"({"author_name":"x"})") << false << QString();
        QTest::newRow("title not text") << QByteArray(R"({"title":7})") << false << QString();
    }
    void titles() {
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(QString, title);
        const Outcome<QString> found = YouTubeLink::TitleOf(body);
        QCOMPARE(found.Ok(), ok);
        // Rows that expect failure are checked by Ok alone.
        if (ok)
            QCOMPARE(found.Value(), title);
    }
};

REELMONT_TEST_MAIN(YouTubeLinkTest)
#include "tst_YouTubeLink.moc"
