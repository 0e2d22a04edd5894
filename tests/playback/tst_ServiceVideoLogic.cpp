/*
 * Table-driven checks of pure helpers used by playback, none of which needs a window. They cover
 * QR square placement in a window, QR colour parsing and pairing, content-cache slug checks, asset
 * addresses and the age of cached files, and comparison of YouTube page addresses. Each *_data
 * slot fills rows that the matching slot fetches and checks with one or two calls, so a new case
 * is just a new row. Only thirtyDayRule touches the disk, inside a QTemporaryDir that is removed
 * when it ends.
 */
#include "base/ServiceSettings.h"
#include "playback/ContentCache.h"
#include "playback/QRColor.h"
#include "playback/QRPlacement.h"
#include "playback/YouTubeAddress.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <limits>

class ServiceVideoLogic : public QObject {
    Q_OBJECT
private slots:
    // moc runs the slots in declaration order, and each *_data slot feeds the slot of the same
    // name without the suffix.
    void placement_data();
    void placement();
    void colours_data();
    void colours();
    void colourPairFallsBackTogether();
    void slugs_data();
    void slugs();
    void assetAddresses();
    void thirtyDayRule();
    void samePage_data();
    void samePage();
};

// left, top and width are fractions of the 16:9 picture fitted in the window, not of the window
// itself. The rows show a letterbox or pillarbox offset added first, then the result cut to whole
// pixels and clamped into the window.
void ServiceVideoLogic::placement_data() {
    QTest::addColumn<QRect>("window");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("width");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("16:9") << QRect(0, 0, 1920, 1080) << 0.8 << 0.1 << 0.15
                          << QRect(1536, 108, 288, 288);
    // Picture 2560x1440, letterboxed 80 px from the top: y = 80 + 0.1*1440 = 224, and side =
    // 0.15*2560 = 384.
    QTest::newRow("taller 2560x1600")
        << QRect(0, 0, 2560, 1600) << 0.8 << 0.1 << 0.15 << QRect(2048, 224, 384, 384);
    // Picture 1920x1080, pillarboxed 320 px from the left: x = 320 + 0*1920, and side = 0.15*1920
    // = 288.
    QTest::newRow("wider 2560x1080, left edge")
        << QRect(0, 0, 2560, 1080) << 0.0 << 0.1 << 0.15 << QRect(320, 108, 288, 288);
    QTest::newRow("wider, right") << QRect(0, 0, 2560, 1080) << 0.8 << 0.0 << 0.15
                                  << QRect(320 + 1536, 0, 288, 288);
    QTest::newRow("offset window")
        << QRect(100, 50, 1920, 1080) << 0.8 << 0.1 << 0.15 << QRect(1636, 158, 288, 288);
    // 0.333*1280 = 426.24 gives 426, 0.333*720 = 239.76 gives 239, and 0.111*1280 = 142.08 gives
    // 142.
    QTest::newRow("values cut toward zero")
        << QRect(0, 0, 1280, 720) << 0.333 << 0.333 << 0.111 << QRect(426, 239, 142, 142);
    // Cells from the service or a file that put the square outside the window: held inside it,
    // at most as large as the window's shorter side, at least as large as the window's minimum.
    QTest::newRow("width 100: the window's height, pushed in")
        << QRect(0, 0, 1920, 1080) << 0.8 << 0.1 << 100.0 << QRect(840, 0, 1080, 1080);
    QTest::newRow("width 1 of a wider picture: the window's height")
        << QRect(0, 0, 2560, 1080) << 0.0 << 0.0 << 1.0 << QRect(320, 0, 1080, 1080);
    QTest::newRow("width 1e300") << QRect(100, 50, 1920, 1080) << 0.0 << 0.0 << 1e300
                                 << QRect(100, 50, 1080, 1080);
    QTest::newRow("width infinite")
        << QRect(0, 0, 1920, 1080) << 0.0 << 0.0 << std::numeric_limits<double>::infinity()
        << QRect(0, 0, 1080, 1080);
    // Zero, negative and NaN widths all give the 64 px minimum, at the position the fractions
    // asked for.
    QTest::newRow("width 0: the smallest window")
        << QRect(0, 0, 1920, 1080) << 0.8 << 0.1 << 0.0 << QRect(1536, 108, 64, 64);
    QTest::newRow("width negative")
        << QRect(0, 0, 1920, 1080) << 0.8 << 0.1 << -0.5 << QRect(1536, 108, 64, 64);
    QTest::newRow("width not a number")
        << QRect(0, 0, 1920, 1080) << 0.8 << 0.1 << qQNaN() << QRect(1536, 108, 64, 64);
    // x = 100 + 2.0*1920 is pulled back to 100 + 1920 - 288 = 1732, while y = 50 + 108 = 158 is
    // kept.
    QTest::newRow("left past the right edge")
        << QRect(100, 50, 1920, 1080) << 2.0 << 0.1 << 0.15 << QRect(1732, 158, 288, 288);
    QTest::newRow("left and top before the window")
        << QRect(100, 50, 1920, 1080) << -3.0 << -1e20 << 0.15 << QRect(100, 50, 288, 288);
    // y = 0.99*1080 = 1069 is pulled up to 1080 - 288 = 792.
    QTest::newRow("top past the bottom edge")
        << QRect(0, 0, 1920, 1080) << 0.8 << 0.99 << 0.15 << QRect(1536, 792, 288, 288);
    // NaN fractions fall to the picture's top-left corner, here the pillarbox offset (320, 0).
    QTest::newRow("left and top not numbers")
        << QRect(0, 0, 2560, 1080) << qQNaN() << qQNaN() << 0.15 << QRect(320, 0, 288, 288);
    // The shorter-side cap wins over the 64 px minimum: side 27. x = 24 overruns 48 and becomes 48
    // - 27 = 21; y = 13 becomes 0.
    QTest::newRow("window smaller than the smallest square")
        << QRect(0, 0, 48, 27) << 0.5 << 0.5 << 0.5 << QRect(21, 0, 27, 27);
}

void ServiceVideoLogic::placement() {
    QFETCH(QRect, window);
    QFETCH(double, left);
    QFETCH(double, top);
    QFETCH(double, width);
    QFETCH(QRect, expected);
    QCOMPARE(QRPlacement::Place(window, left, top, width), expected);
}

void ServiceVideoLogic::colours_data() {
    QTest::addColumn<QString>("cell");
    // A 6-character bare cell such as 0E6E55 is hex. Other all-digit cells such as 0, 16777215 and
    // 2961478 are decimal, and values above 0xFFFFFF are rejected.
    QTest::addColumn<int>("expected"); // -1: not a colour
    QTest::newRow("#hex") << "#1B2A49" << 0x1B2A49;
    QTest::newRow("#hex lower") << "#0e6e55" << 0x0E6E55;
    QTest::newRow("bare hex") << "0E6E55" << 0x0E6E55;
    QTest::newRow("bare zeros are hex") << "000000" << 0x000000;
    QTest::newRow("bare FFFFFF") << "FFFFFF" << 0xFFFFFF;
    QTest::newRow("&h") << "&hF5F5F5" << 0xF5F5F5;
    // With &h, &H, 0x or 0X the digits may be fewer than six.
    QTest::newRow("&H short") << "&HFF" << 0xFF;
    QTest::newRow("0x") << "0x0B3D91" << 0x0B3D91;
    QTest::newRow("0X") << "0XF5F5F5" << 0xF5F5F5;
    QTest::newRow("decimal 0") << "0" << 0;
    QTest::newRow("decimal white") << "16777215" << 0xFFFFFF;
    QTest::newRow("decimal 7 digits") << "2961478" << 2961478;
    QTest::newRow("spaces") << "  #FFD400 " << 0xFFD400;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("name") << "blue" << -1;
    // After "#", exactly six hex digits are accepted.
    QTest::newRow("# short") << "#FFF" << -1;
    QTest::newRow("# long") << "#FFFFFFFF" << -1;
    QTest::newRow("decimal too big") << "16777216" << -1;
    QTest::newRow("negative") << "-1" << -1;
    // Seven digits make 0x1234567, which is more than 24 bits.
    QTest::newRow("0x too long") << "0x1234567" << -1;
    QTest::newRow("0x empty") << "0x" << -1;
    QTest::newRow("bad hex digit") << "#12345G" << -1;
}

void ServiceVideoLogic::colours() {
    QFETCH(QString, cell);
    QFETCH(int, expected);
    const auto parsed = QRColor::Parse(cell);
    if (expected < 0) {
        // If a bad cell is accepted, the failure message shows the accepted value in hex.
        QVERIFY2(!parsed, qPrintable(QString::number(parsed.ValueOr(0), 16)));
    } else {
        QVERIFY(parsed.Ok());
        QCOMPARE(parsed.Value(), quint32(expected));
    }
}

// If either cell fails to parse, both colours fall back to the defaults together, never just one
// of them.
void ServiceVideoLogic::colourPairFallsBackTogether() {
    auto pair = QRColor::ParsePair("#FFFFFF", "#0E6E55");
    QCOMPARE(pair.fore, 0xFFFFFFu);
    QCOMPARE(pair.back, 0x0E6E55u);
    // White modules next to an unreadable background would give white on white.
    pair = QRColor::ParsePair("#FFFFFF", "teal");
    QCOMPARE(pair.fore, QRColor::DefaultFore);
    QCOMPARE(pair.back, QRColor::DefaultBack);
    // Empty cells give black modules on white.
    pair = QRColor::ParsePair("", "");
    QCOMPARE(pair.fore, 0x000000u);
    QCOMPARE(pair.back, 0xFFFFFFu);
}

// A slug becomes both a file name and an address path segment, so empty slugs, separators, any
// ".." run and NUL are rejected.
void ServiceVideoLogic::slugs_data() {
    QTest::addColumn<QString>("slug");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "brushing-flossing-basics" << true;
    QTest::newRow("captioned") << "brushing-flossing-basics-en" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("parent") << "../etc/passwd" << false;
    QTest::newRow("dotdot alone") << ".." << false;
    QTest::newRow("dotdot inside") << "a..b" << false;
    QTest::newRow("slash") << "education/x" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("nul") << QString("abc") + QChar(0) + "def" << false;
}

// The three helpers must agree: an invalid slug gives false, an empty file path and an invalid
// address.
void ServiceVideoLogic::slugs() {
    QFETCH(QString, slug);
    QFETCH(bool, valid);
    QCOMPARE(ContentCache::IsValidSlug(slug), valid);
    QCOMPARE(ContentCache::FilePath("/f", slug).isEmpty(), !valid);
    const ServiceSettings settings = ServiceSettings::defaults();
    QCOMPARE(ContentCache::AssetAddress(settings, false, false, slug, "?sig=x").isValid(), valid);
}

// The first bool picks marketing over education and the second picks 2160p over 1080p. The token
// is appended after ".mp4", and FullyEncoded leaves its %2B and %3D as they were given.
void ServiceVideoLogic::assetAddresses() {
    const ServiceSettings settings = ServiceSettings::defaults();
    const QString host = settings.assetHost;
    const QByteArray token = "?sv=2020-08-04&sp=r&sig=ab%2Bcd%3D";
    QCOMPARE(ContentCache::AssetAddress(settings, false, false, "gum-disease-health", token)
                 .toString(QUrl::FullyEncoded),
             "https://" + host + "/zunotv/education/1080p/gum-disease-health.mp4" + token);
    QCOMPARE(ContentCache::AssetAddress(settings, false, true, "x", token).path(),
             "/zunotv/education/2160p/x.mp4");
    QCOMPARE(ContentCache::AssetAddress(settings, true, false, "x", token).path(),
             "/zunotv/marketing/1080p/x.mp4");
    QCOMPARE(ContentCache::AssetAddress(settings, true, true, "x", token).path(),
             "/zunotv/marketing/2160p/x.mp4");
    // Wide means more than 1920 pixels, so 1920 itself is not wide.
    QVERIFY(!ContentCache::IsWide(1920));
    QVERIFY(ContentCache::IsWide(1921));
    QCOMPARE(ContentCache::FilePath("/c", "a-en"), "/c/a-en.mp4");
    QCOMPARE(ContentCache::PartialPath("/c", "a"), "/c/a.mp4.part");
}

void ServiceVideoLogic::thirtyDayRule() {
    QTemporaryDir dir;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Each file's age is set through its modification time, counted back from one fixed now that
    // is also passed to KeepCachedFile.
    auto make = [&](const QString& name, qint64 ageSeconds) {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("x");
        f.flush(); // a later flush would stamp the file again
        f.setFileTime(now.addSecs(-ageSeconds), QFileDevice::FileModificationTime);
        return path;
    };
    const QString young = make("young.mp4", 29 * 86400);
    // Just inside MaxAgeSeconds, so it must still be kept.
    const QString edge = make("edge.mp4", ContentCache::MaxAgeSeconds - 5);
    const QString old = make("old.mp4", 31 * 86400);
    QVERIFY(ContentCache::KeepCachedFile(young, now));
    QVERIFY(ContentCache::KeepCachedFile(edge, now));
    // A file past the limit is reported as not kept and is also deleted from the disk.
    QVERIFY(!ContentCache::KeepCachedFile(old, now));
    QVERIFY(!QFile::exists(old));
    QVERIFY(QFile::exists(young));
    // A file that does not exist counts as not kept.
    QVERIFY(!ContentCache::KeepCachedFile(dir.filePath("missing.mp4"), now));
}

// Expands to main with a QCoreApplication; it may come before the samePage definitions because moc
// reads the slots from the class declaration.
QTEST_GUILESS_MAIN(ServiceVideoLogic)
// The player page the web view may show, against what the web engine reports.
void ServiceVideoLogic::samePage_data() {
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("reported");
    QTest::addColumn<bool>("same");
    // The rows treat 443 on https and 80 on http as the same as no port, and compare hosts without
    // regard to letter case. Scheme, user, path and query must match, and a bare "?" counts as a
    // query. The fragment is ignored, an empty path equals "/", and two empty addresses are never
    // the same page.
    const QString page = QStringLiteral("https://svc.example/youtube/hT5mK2pQx9A/80");
    QTest::newRow("identical") << page << page << true;
    QTest::newRow("default port named, engine drops it")
        << "https://svc.example:443/youtube/hT5mK2pQx9A/80" << page << true;
    QTest::newRow("default port named on both") << "https://svc.example:443/youtube/x/80"
                                                << "https://svc.example:443/youtube/x/80" << true;
    QTest::newRow("host letter case")
        << "https://SVC.Example/youtube/hT5mK2pQx9A/80" << page << true;
    QTest::newRow("other port") << "https://svc.example:8443/youtube/hT5mK2pQx9A/80" << page
                                << false;
    QTest::newRow("port 80 is not https's default")
        << "https://svc.example:80/youtube/hT5mK2pQx9A/80" << page << false;
    QTest::newRow("http") << page << "http://svc.example/youtube/hT5mK2pQx9A/80" << false;
    QTest::newRow("http's own default port") << "http://svc.example:80/a"
                                             << "http://svc.example/a" << true;
    QTest::newRow("other host") << page << "https://evil.example/youtube/hT5mK2pQx9A/80" << false;
    QTest::newRow("host as a prefix")
        << page << "https://svc.example.evil.example/youtube/hT5mK2pQx9A/80" << false;
    QTest::newRow("user added") << page << "https://u@svc.example/youtube/hT5mK2pQx9A/80" << false;
    QTest::newRow("other path") << page << "https://svc.example/youtube/hT5mK2pQx9A/81" << false;
    QTest::newRow("query added") << page << page + "?controls=1" << false;
    QTest::newRow("empty query added") << page << page + "?" << false;
    QTest::newRow("query kept") << page + "?controls=1" << page + "?controls=1" << true;
    QTest::newRow("fragment") << page << page + "#t=3" << true;
    QTest::newRow("empty path is the root") << "https://svc.example"
                                            << "https://svc.example/" << true;
    QTest::newRow("start page file") << "file:///tmp/reelmont-a.html"
                                     << "file:///tmp/reelmont-a.html" << true;
    QTest::newRow("other file") << "file:///tmp/reelmont-a.html"
                                << "file:///tmp/reelmont-b.html" << false;
    QTest::newRow("nothing asked") << ""
                                   << "" << false;
}

void ServiceVideoLogic::samePage() {
    QFETCH(QString, asked);
    QFETCH(QString, reported);
    QFETCH(bool, same);
    // Each row is checked in both orders, so SamePage must give the same answer whichever address
    // comes first.
    QCOMPARE(YouTubeAddress::SamePage(QUrl(asked), QUrl(reported)), same);
    QCOMPARE(YouTubeAddress::SamePage(QUrl(reported), QUrl(asked)), same);
}

#include "tst_ServiceVideoLogic.moc"
