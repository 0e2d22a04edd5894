#include "ZbarDecode.h"
#include "playback/FloatingQRWindow.h"
#include "playback/QRCodeImage.h"
#include "support/TestMain.h"

#include <QPainter>
#include <QSet>

class FloatingQRWindowTest : public QObject {
    Q_OBJECT
private slots:
    void codeDecodesBack_data();
    void codeDecodesBack();
    void noPictureForEmptyOrUnencodableText();
    void windowPlacedAndDrawnWithQuietZone();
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

    QRSettings s;
    s.left = 0.1;
    s.top = 0.1;
    s.width = 0.2;
    s.backColor = 0x0E6E55;
    FloatingQRWindow window(QRect(0, 0, 1920, 1080), s);
    QVERIFY(window.QRCode().isNull());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage shot = window.grab().toImage();
    QCOMPARE(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(0x0E6E55));
}

void FloatingQRWindowTest::windowPlacedAndDrawnWithQuietZone() {
    QRSettings s;
    s.type = 2;
    s.left = 0.8;
    s.top = 0.1;
    s.width = 0.15;
    s.content = "WIFI:T:WPA;S:Lounge;P:pa55word;;";
    FloatingQRWindow window(QRect(0, 0, 1920, 1080), s);
    QCOMPARE(window.windowTitle(), "QR Code");
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(window.geometry(), QRect(1536, 108, 288, 288));
    QCOMPARE(window.codeRect(), QRect(21, 21, 244, 244));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage shot = window.grab().toImage();
    QCOMPARE(shot.size(), QSize(288, 288));
    // Quiet zone in the background colour, the code inside it.
    QCOMPARE(shot.pixelColor(10, 10), QColor(Qt::white));
    QCOMPARE(shot.pixelColor(21, 21), QColor(Qt::black));
    QCOMPARE(ZbarDecode(shot), QStringList{s.content});
}

void FloatingQRWindowTest::coloursComeFromTheSegment() {
    QRSettings s;
    s.left = 0.5;
    s.top = 0.5;
    s.width = 0.2;
    s.foreColor = 0xFFFFFF;
    s.backColor = 0x0B3D91;
    s.content = "https://example.org/x";
    FloatingQRWindow window(QRect(0, 0, 1920, 1080), s);
    QSet<QRgb> colours;
    const QImage code = window.QRCode().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < code.height(); y += 7)
        for (int x = 0; x < code.width(); x += 7)
            colours.insert(code.pixel(x, y) & 0xFFFFFF);
    QCOMPARE(colours, (QSet<QRgb>{0xFFFFFF, 0x0B3D91}));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage shot = window.grab().toImage();
    QCOMPARE(shot.pixelColor(3, 3), QColor(0x0B3D91));
    QCOMPARE(ZbarDecode(shot), QStringList{s.content});
}

REELMONT_TEST_MAIN(FloatingQRWindowTest)
#include "tst_FloatingQRWindow.moc"
