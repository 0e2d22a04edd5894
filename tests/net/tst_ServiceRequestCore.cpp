/*
 * Checks the helpers behind sign-in requests with data-driven rows: form bodies are
 * percent-encoded and keep the order given, FixName replaces the first "amp;", and token and
 * account answers are parsed into results that are Ok, Missing (JSON of the wrong shape) or failed
 * (not JSON). The last slot checks the 60-second default time-out and that SetRequestTimeout(0)
 * puts it back, so the default is in place again when it ends.
 */
#include "account/UserAuthenticator.h"
#include "net/HttpConnection.h"
#include "net/ServiceRequest.h"
#include "support/TestPrefs.h"

#include <QUrlQuery>
#include <QtTest>

class TestServiceRequestCore : public QObject {
    Q_OBJECT
private slots:
    void formBodyRoundTrips();
    void formBodyKeepsOrder();
    void fixName_data();
    void fixName();
    void tokenAnswer_data();
    void tokenAnswer();
    void accountAnswer_data();
    void accountAnswer();
    void defaults();
};

void TestServiceRequestCore::formBodyRoundTrips() {
    const QString tricky = QStringLiteral("a&b+c=d%25e f/g?h#i;j~k*l'\"ü€");
    const QByteArray body = ServiceRequest::FormBody(
        {{QStringLiteral("username"), tricky}, {QStringLiteral("password"), tricky}});
    // Nothing a form decoder treats specially is left raw.
    const QByteArray valuePart = body.mid(body.indexOf('=') + 1, body.indexOf('&') - 9);
    // valuePart is the encoded username alone: "username=" is 9 bytes, so the value starts at 9
    // and its length is the position of the first raw '&' minus 9. '%' is left off the list
    // because it begins each escape.
    for (const char c : QByteArray("&+= #?;'\""))
        QVERIFY2(!valuePart.contains(c), valuePart.constData());
    // A standard decoder gives back exactly what was typed.
    QUrlQuery query(QString::fromLatin1(body));
    // Exactly two items shows that no raw '&' or '=' split the values; fully decoding each one
    // must then give back every character, including 'ü' and '€'.
    QCOMPARE(query.queryItems(QUrl::FullyDecoded).size(), 2);
    QCOMPARE(query.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded), tricky);
    QCOMPARE(query.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded), tricky);
}

void TestServiceRequestCore::formBodyKeepsOrder() {
    // Pairs come out in the order given, joined by '&'; '*' is encoded as %2A, and a null value
    // leaves just "empty=" with nothing after it.
    QCOMPARE(ServiceRequest::FormBody({{QStringLiteral("grant_type"), QStringLiteral("password")},
                                       {QStringLiteral("client_id"), QStringLiteral("2")},
                                       {QStringLiteral("scope"), QStringLiteral("*")},
                                       {QStringLiteral("empty"), QString()}}),
             QByteArray("grant_type=password&client_id=2&scope=%2A&empty="));
    // No pairs give an empty body, with no stray separator.
    QCOMPARE(ServiceRequest::FormBody({}), QByteArray());
}

void TestServiceRequestCore::fixName_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // The rows show FixName replacing the first "amp;", in any case, with "&": "Smith &amp; Sons"
    // keeps its own '&' and gains one, giving "Smith && Sons", and a bare "amp;x" becomes "&x".
    // Later matches stay as they are; text without one, or empty text, comes back unchanged.
    QTest::newRow("entity") << "Smith &amp; Sons"
                            << "Smith && Sons";
    QTest::newRow("upper case") << "A &AMP; B"
                                << "A && B";
    QTest::newRow("only the first") << "A &amp; B &amp; C"
                                    << "A && B &amp; C";
    QTest::newRow("bare amp;") << "amp;x"
                               << "&x";
    QTest::newRow("nothing") << "Plain Name"
                             << "Plain Name";
    QTest::newRow("empty") << ""
                           << "";
}

void TestServiceRequestCore::fixName() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(ServiceRequest::FixName(in), out);
}

void TestServiceRequestCore::tokenAnswer_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("access");
    // Ok needs both tokens as strings and a non-empty refresh token; any other JSON, even an
    // array, is Missing, and only bodies that fail to parse (HTML, empty, cut short) are neither.
    // The access column is compared only for Ok rows.
    QTest::newRow("both") << QByteArray(R"({"access_token":"A","refresh_token":"R","x":1})") << true
                          << true << "A";
    QTest::newRow("empty refresh")
        << QByteArray(R"({"access_token":"A","refresh_token":""})") << true << false << "A";
    QTest::newRow("missing refresh")
        << QByteArray(R"({"access_token":"A"})") << true << false << "A";
    QTest::newRow("error answer") << QByteArray(R"({"error":"invalid_grant"})") << true << false
                                  << "";
    QTest::newRow("access as number")
        << QByteArray(R"({"access_token":12,"refresh_token":"R"})") << true << false << "";
    QTest::newRow("refresh as object")
        << QByteArray(R"({"access_token":"A","refresh_token":{"t":"R"}})") << true << false << "A";
    QTest::newRow("access null") << QByteArray(R"({"access_token":null,"refresh_token":"R"})")
                                 << true << false << "";
    QTest::newRow("array") << QByteArray(R"(["A","R"])") << true << false << "";
    QTest::newRow("html") << QByteArray("<html>502 Bad Gateway</html>") << false << false << "";
    QTest::newRow("empty body") << QByteArray() << false << false << "";
    QTest::newRow("truncated") << QByteArray(R"({"access_token":"A","refr)") << false << false
                               << "";
}

void TestServiceRequestCore::tokenAnswer() {
    QFETCH(QByteArray, body);
    QFETCH(bool, json);
    QFETCH(bool, ok);
    QFETCH(QString, access);
    const auto answer = UserAuthenticator::ReadTokenAnswer(body);
    // Failed: not JSON at all; Missing: JSON without both tokens.
    QCOMPARE(answer.Ok() || answer.IsMissing(), json);
    QCOMPARE(answer.Ok(), ok);
    // The one Ok row carries "R" as its refresh token, so that value is fixed here rather than
    // taken from a column.
    if (ok) {
        QCOMPARE(answer.Value().accessToken, access);
        QCOMPARE(answer.Value().refreshToken, QStringLiteral("R"));
    }
}

void TestServiceRequestCore::accountAnswer_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("json");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("id");
    // Valid needs a non-empty string name, a zunotv that is the JSON boolean true (not "true" or
    // 1) and an integral numeric id; a string or fractional id fails. The id column is compared
    // only for valid rows.
    QTest::newRow("valid") << QByteArray(R"({"name":"Smile Co","zunotv":true,"id":42})") << true
                           << true << qint64(42);
    // 9007199254740991 is 2^53 − 1, the largest integer a JSON double holds exactly; it must come
    // back whole as a qint64.
    QTest::newRow("large id") << QByteArray(R"({"name":"N","zunotv":true,"id":9007199254740991})")
                              << true << true << qint64(9007199254740991);
    QTest::newRow("not allowed") << QByteArray(R"({"name":"N","zunotv":false,"id":1})") << true
                                 << false << qint64(1);
    QTest::newRow("zunotv missing")
        << QByteArray(R"({"name":"N","id":1})") << true << false << qint64(1);
    QTest::newRow("zunotv as text")
        << QByteArray(R"({"name":"N","zunotv":"true","id":1})") << true << false << qint64(1);
    QTest::newRow("zunotv as 1") << QByteArray(R"({"name":"N","zunotv":1,"id":1})") << true << false
                                 << qint64(1);
    QTest::newRow("empty name") << QByteArray(R"({"name":"","zunotv":true,"id":1})") << true
                                << false << qint64(1);
    QTest::newRow("name as number")
        << QByteArray(R"({"name":7,"zunotv":true,"id":1})") << true << false << qint64(1);
    QTest::newRow("id missing") << QByteArray(R"({"name":"N","zunotv":true})") << true << false
                                << qint64(0);
    QTest::newRow("id as text") << QByteArray(R"({"name":"N","zunotv":true,"id":"42"})") << true
                                << false << qint64(0);
    QTest::newRow("id fractional")
        << QByteArray(R"({"name":"N","zunotv":true,"id":4.5})") << true << false << qint64(0);
    // An array still parses as JSON, so it counts as Missing rather than failed.
    QTest::newRow("object missing") << QByteArray("[]") << true << false << qint64(0);
    QTest::newRow("not json") << QByteArray("Service unavailable") << false << false << qint64(0);
}

void TestServiceRequestCore::accountAnswer() {
    QFETCH(QByteArray, body);
    QFETCH(bool, json);
    QFETCH(bool, valid);
    QFETCH(qint64, id);
    const auto answer = UserAuthenticator::ReadAccountAnswer(body);
    QCOMPARE(answer.Ok() || answer.IsMissing(), json);
    QCOMPARE(answer.Ok(), valid);
    if (valid)
        QCOMPARE(answer.Value().id, id);
}

void TestServiceRequestCore::defaults() {
    // The product's limit; tests shorten it only through SetRequestTimeout.
    QCOMPARE(HttpConnection::DefaultTimeoutMs, 60000);
    // A connection built with empty settings takes the default without any SetTimeout call.
    QCOMPARE(HttpConnection(ServiceContext{{}, TestPrefs::Store()}).Timeout(), 60000);
    QCOMPARE(UserAuthenticator::RequestTimeout(), 60000);
    UserAuthenticator::SetRequestTimeout(500);
    QCOMPARE(UserAuthenticator::RequestTimeout(), 500);
    // Zero is not taken as a time-out: setting it restores the 60-second default, which also
    // leaves the default in place for whatever runs after.
    UserAuthenticator::SetRequestTimeout(0);
    QCOMPARE(UserAuthenticator::RequestTimeout(), 60000);
}

QTEST_MAIN(TestServiceRequestCore)
#include "tst_ServiceRequestCore.moc"
