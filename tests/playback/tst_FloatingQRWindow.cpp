#include "ZbarDecode.h"
#include "playback/FloatingQRWindow.h"
#include "playback/QRCodeImage.h"
#include "playback/QRPlacement.h"
#include "support/TestMain.h"

#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QWindow>

class FloatingQRWindowTest : public QObject {
    Q_OBJECT
private slots:
    void codeDecodesBack_data();
    void codeDecodesBack();
    void noPictureForEmptyOrUnencodableText();
    void placedInThePlaybackWindowWithQuietZone();
    void coloursComeFromTheSegment();
};

void FloatingQRWindowTest::codeDecodesBack_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("wifi") << "WIFI:T:WPA;S:Harbourview Guest;P:floss-daily-2024;;";
    QTest::newRow("link") << "https://harbourview-dental.example/offers?id=7&src=lobby";
}

void FloatingQRWindowTest::codeDecodesBack() {
    QFETCH(QString, text);
    const QImage image = QRCodeImage(text, 0x000000, 0xFFFFFF);
    QVERIFY(!image.isNull());
    // Scale 16 draws 32 pixels per module: a whole number of modules, square.
    QCOMPARE(image.width(), image.height());
    QCOMPARE(image.width() % 32, 0);
    // No quiet zone of its own: the top-left finder pattern starts at the corner.
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::black));
    // zbar needs the quiet zone the window draws.
    QImage framed(image.width() + 256, image.height() + 256, QImage::Format_RGB888);
    framed.fill(Qt::white);
    QPainter(&framed).drawImage(128, 128, image);
    QCOMPARE(ZbarDecode(framed), QStringList{text});
}

void FloatingQRWindowTest::noPictureForEmptyOrUnencodableText() {
    QVERIFY(QRCodeImage(QString(), 0, 0xFFFFFF).isNull());
    QVERIFY(QRCodeImage(QString(8000, u'x'), 0, 0xFFFFFF).isNull());

    QWidget playback;
    playback.resize(1920, 1080);
    QRSettings s;
    s.left = 0.1;
    s.top = 0.1;
    s.width = 0.2;
    s.backColor = 0x0E6E55;
    FloatingQRWindow square(&playback, s);
    QVERIFY(square.QRCode().isNull());
    const QImage shot = square.Picture();
    QCOMPARE(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(0x0E6E55));
}

// A child of the playback window at the picture's fractions, with the quiet zone in the
// background colour; it follows the window's size and takes neither keys nor clicks.
void FloatingQRWindowTest::placedInThePlaybackWindowWithQuietZone() {
    QWidget playback;
    playback.resize(1920, 1080);
    QRSettings s;
    s.type = 2;
    s.left = 0.8;
    s.top = 0.1;
    s.width = 0.15;
    s.content = "WIFI:T:WPA;S:Lounge;P:pa55word;;";
    auto* square = new FloatingQRWindow(&playback, s);
    QCOMPARE(square->parentWidget(), &playback);
    QVERIFY(!square->isWindow());
    QCOMPARE(square->geometry(), QRect(1536, 108, 288, 288));
    QCOMPARE(square->CodeRect(), QRect(21, 21, 244, 244));
    QCOMPARE(square->focusPolicy(), Qt::NoFocus);
    QVERIFY(square->Surface()->flags() & Qt::WindowTransparentForInput);
    QVERIFY(square->Surface()->flags() & Qt::WindowDoesNotAcceptFocus);
    const QImage shot = square->Picture();
    QCOMPARE(shot.size(), QSize(288, 288));
    // Quiet zone in the background colour, the code inside it.
    QCOMPARE(shot.pixelColor(10, 10), QColor(Qt::white));
    QCOMPARE(shot.pixelColor(21, 21), QColor(Qt::black));
    QCOMPARE(ZbarDecode(shot), QStringList{s.content});

    // A 4:3 window: the 16:9 picture is letterboxed, the square follows it.
    playback.show();
    QVERIFY(QTest::qWaitForWindowExposed(&playback));
    playback.resize(1024, 768);
    QCOMPARE(square->geometry(), QRPlacement::Place(QRect(0, 0, 1024, 768), 0.8, 0.1, 0.15));
    QCOMPARE(square->geometry(), QRect(819, 153, 153, 153));
    QCOMPARE(ZbarDecode(square->Picture()), QStringList{s.content});

    // Closing it removes it from the window.
    QPointer<FloatingQRWindow> guard(square);
    square->close();
    QTRY_VERIFY(!guard);
}

void FloatingQRWindowTest::coloursComeFromTheSegment() {
    QWidget playback;
    playback.resize(1920, 1080);
    QRSettings s;
    s.left = 0.5;
    s.top = 0.5;
    s.width = 0.2;
    s.foreColor = 0xFFFFFF;
    s.backColor = 0x0B3D91;
    s.content = "https://example.org/x";
    FloatingQRWindow square(&playback, s);
    QSet<QRgb> colours;
    const QImage code = square.QRCode().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < code.height(); y += 7)
        for (int x = 0; x < code.width(); x += 7)
            colours.insert(code.pixel(x, y) & 0xFFFFFF);
    QCOMPARE(colours, (QSet<QRgb>{0xFFFFFF, 0x0B3D91}));
    QCOMPARE(square.BackgroundColor(), QColor(0x0B3D91));
    const QImage shot = square.Picture();
    QCOMPARE(shot.pixelColor(3, 3), QColor(0x0B3D91));
    QCOMPARE(ZbarDecode(shot), QStringList{s.content});
}

REELMONT_TEST_MAIN(FloatingQRWindowTest)
#include "tst_FloatingQRWindow.moc"
