/*
 * Unit tests for the CloudPlaylists functions that read the service's JSON answers and build
 * request paths and bodies, with no network and no window. ReadPlaylists and ReadPractices return
 * an Outcome that holds either a value or an error text. The tests check how fields are converted,
 * how line ends are made uniform, how entities in names are treated and which malformed answers
 * are refused. The builders are checked for compact JSON, for ids kept as numbers or text as
 * received, and for ids escaped into a single path segment.
 */
#include "choosers/CloudPlaylists.h"
#include "support/TestMain.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace CloudPlaylists;

// Reading the service's list answers and building the request bodies and paths.
class TestCloudPlaylistLogic : public QObject {
    Q_OBJECT

    static QJsonObject object(const QByteArray& body) {
        // Invalid JSON yields an empty object here, so a bad body fails the field checks that
        // follow.
        return QJsonDocument::fromJson(body).object();
    }

private slots:
    void readsPlaylists() {
        // Three entries go in and all three are kept. The second and third have no practice, and
        // their updated_at is short or null; neither is refused.
        const Outcome<QList<Playlist>> answer = ReadPlaylists(
            R"([{"id":5002,"name":"Kids &amp; Teens","content":"a\tb\r\nc\rd\n",
                 "updated_at":"2026-12-06T08:03:17.000000Z","practice":101},
                {"id":7,"name":"x","content":"","updated_at":"2026"},
                {"id":8,"name":"y","content":"","updated_at":null}])");
        QVERIFY2(answer, qPrintable(answer.Error()));
        const QList<Playlist>& read = answer.Value();
        QCOMPARE(read.size(), 3);
        // A numeric id becomes its decimal text.
        QCOMPARE(read[0].id, QStringLiteral("5002"));
        // A playlist name keeps "&amp;" exactly as sent, unlike the practice names below.
        QCOMPARE(read[0].name, QStringLiteral("Kids &amp; Teens"));
        // CR LF and a lone CR both become LF, and the final LF stays.
        QCOMPARE(read[0].content, QStringLiteral("a\tb\nc\nd\n"));
        // The timestamp is cut to its date part. A value too short to have a time stays whole, and
        // null gives an empty string.
        QCOMPARE(read[0].lastModified, QStringLiteral("2026-12-06"));
        QCOMPARE(read[1].lastModified, QStringLiteral("2026"));
        QCOMPARE(read[2].lastModified, QString());
        // An empty array is a success with an empty list; on failure ValueOr would return its
        // one-item fallback instead.
        QVERIFY(ReadPlaylists("[]").ValueOr({{}}).isEmpty());
    }

    void rejectsIncompleteAnswers_data() {
        QTest::addColumn<QByteArray>("body");
        // false picks ReadPlaylists and true picks ReadPractices.
        QTest::addColumn<bool>("practices"); // which reader
        QTest::newRow("invalid JSON") << QByteArray("[{") << false;
        QTest::newRow("object") << QByteArray(R"({"id":1})") << false;
        QTest::newRow("element not an object") << QByteArray("[1]") << false;
        // An id must be a whole JSON number, a name must be a string and content must be present.
        QTest::newRow("id as text")
            << QByteArray(R"([{"id":"1","name":"n","content":""}])") << false;
        QTest::newRow("id not whole")
            << QByteArray(R"([{"id":1.5,"name":"n","content":""}])") << false;
        QTest::newRow("no content") << QByteArray(R"([{"id":1,"name":"n"}])") << false;
        QTest::newRow("name a number")
            << QByteArray(R"([{"id":1,"name":2,"content":""}])") << false;
        QTest::newRow("practices invalid") << QByteArray("<html>") << true;
        // A practice must carry a practice_id; a missing one, null and ".." are all refused.
        QTest::newRow("practice without id") << QByteArray(R"([{"name":"n"}])") << true;
        QTest::newRow("practice id null")
            << QByteArray(R"([{"name":"n","practice_id":null}])") << true;
        QTest::newRow("practice id \"..\"")
            << QByteArray(R"([{"name":"n","practice_id":".."}])") << true;
    }
    void rejectsIncompleteAnswers() {
        QFETCH(QByteArray, body);
        QFETCH(bool, practices);
        // Each failure says what was wrong, for the log.
        const QString error = practices ? ReadPractices(body).Error() : ReadPlaylists(body).Error();
        // Only a non-empty error is required; its wording is free.
        QVERIFY(!error.isEmpty());
    }

    void readsPracticesWithTheirIdsAsSent() {
        const Outcome<QList<Practice>> answer = ReadPractices(
            R"([{"practice_id":101,"name":"Kids &AMP; Teens &amp; More"},{"practice_id":"p-7","name":"B"}])");
        QVERIFY2(answer, qPrintable(answer.Error()));
        const QList<Practice>& read = answer.Value();
        QCOMPARE(read.size(), 2);
        // Only the first entity is turned into "&&", and it matches case-insensitively: "&AMP;"
        // changes while the later "&amp;" is left as sent.
        QCOMPARE(read[0].name, QStringLiteral("Kids && Teens &amp; More")); // the first only
        // Ids keep their JSON type, 101 as a number and "p-7" as text, so they can be sent back in
        // the same form.
        QCOMPARE(read[0].id, QJsonValue(101));
        QCOMPARE(read[1].id, QJsonValue(QStringLiteral("p-7")));
    }

    void paths() {
        QCOMPARE(PracticesPath(QStringLiteral("17")),
                 QStringLiteral("/api/user-playlist/practices/17"));
        // Number 101 and text "101" give the same path.
        QCOMPARE(PracticePlaylistsPath(QJsonValue(101)),
                 QStringLiteral("/api/user-playlist/practice/101"));
        QCOMPARE(PracticePlaylistsPath(QJsonValue(QStringLiteral("101"))),
                 QStringLiteral("/api/user-playlist/practice/101"));
        // An id is one path segment, whatever it holds.
        QCOMPARE(PracticePlaylistsPath(QJsonValue(QStringLiteral("1/../../x?y"))),
                 QStringLiteral("/api/user-playlist/practice/1%2F..%2F..%2Fx%3Fy"));
        QCOMPARE(PlaylistPath(QStringLiteral("5001")), QStringLiteral("/api/user-playlist/5001"));
        // A whole double beyond the 32-bit range is written in full: 2147483648 × 4 = 8589934592,
        // with no exponent.
        QCOMPARE(IdText(QJsonValue(2147483648.0 * 4)), QStringLiteral("8589934592"));
    }

    void bodies() {
        const QString content = QStringLiteral("1\tslug\t\tTitle \"quoted\"\t100");
        const QByteArray created = NewPlaylistBody(QStringLiteral("    "), content, QJsonValue(101),
                                                   WholeNumber(QStringLiteral("17")));
        // The body is compact JSON, with no newlines and no space after a colon.
        QVERIFY(!created.contains('\n') && !created.contains(": "));
        const QJsonObject o = object(created);
        // Exactly four keys: name, content, practice and created_by.
        QCOMPARE(o.size(), 4);
        QCOMPARE(o.value(QStringLiteral("name")), QJsonValue(QStringLiteral("    ")));
        QCOMPARE(o.value(QStringLiteral("content")), QJsonValue(content));
        QVERIFY(o.value(QStringLiteral("practice")).isDouble());
        QCOMPARE(o.value(QStringLiteral("practice")).toInt(), 101);
        // WholeNumber("17") gives 17, which is sent as a JSON number.
        QVERIFY(o.value(QStringLiteral("created_by")).isDouble());
        QCOMPARE(o.value(QStringLiteral("created_by")).toInt(), 17);
        // A practice id the service sent as text goes back as text.
        QVERIFY(object(NewPlaylistBody({}, {}, QJsonValue(QStringLiteral("101")), 17))
                    .value(QStringLiteral("practice"))
                    .isString());

        const QJsonObject renamed =
            object(RenameBody(QStringLiteral("Lobby"), QStringLiteral("5001")));
        QCOMPARE(renamed.size(), 2);
        QCOMPARE(renamed.value(QStringLiteral("id")), QJsonValue(QStringLiteral("5001")));
        // The update body holds only content, with its tab and newline escaped.
        QCOMPARE(UpdateBody(QStringLiteral("a\tb\nc")), QByteArray(R"({"content":"a\tb\nc"})"));

        QCOMPARE(WholeNumber(QStringLiteral("17")), 17);
        // An empty string gives 0.
        QCOMPARE(WholeNumber(QString()), 0);
    }

    void localFiles() {
        // A row is local when its first cell is exactly "0". The second row here qualifies, and so
        // does "0" on its own with no tab.
        QVERIFY(CloudPlaylists::HoldsLocalFiles("1\ta\t\tA\t100\n0\tfile:///x.mp4\t\tX\t100"));
        QVERIFY(CloudPlaylists::HoldsLocalFiles("0"));
        // Service videos only, a "0" in another cell, no rows.
        QVERIFY(!CloudPlaylists::HoldsLocalFiles("1\t0\t\t0\t100\n2\tdQw4w9WgXcQ\t\tT\t100"));
        // "10" as a first cell is not "0", so this row is not local.
        QVERIFY(!CloudPlaylists::HoldsLocalFiles("10\tx"));
        QVERIFY(!CloudPlaylists::HoldsLocalFiles(""));
    }

    void failureDetails() {
        // Delete details join status, full URL and body with " :: ".
        QCOMPARE(DeleteFailureDetails(500, QUrl(QStringLiteral("https://h:1/api/user-playlist/9")),
                                      "oops"),
                 QStringLiteral("500 :: https://h:1/api/user-playlist/9 :: oops"));
        // Rename details leave out the URL: only the status and the body.
        QCOMPARE(RenameFailureDetails(422, R"({"message":"x"})"),
                 QStringLiteral(R"(422 :: {"message":"x"})"));
    }
};

REELMONT_TEST_MAIN(TestCloudPlaylistLogic)
#include "tst_CloudPlaylistLogic.moc"
