/*
 * Checks the geometry that MainLayout::Compute returns for a content width and height, with no
 * widgets and no application object. The width rows pin the two columns, the playlist and the
 * preview, and every control placed from their edges, including the play picture centred in the
 * preview box. The height test checks that the list and the version label follow the bottom edge.
 */
#include "editor/MainLayout.h"

#include <QtTest>

class TestMainLayout : public QObject {
    Q_OBJECT
private slots:
    void widths_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("listWidth");
        QTest::addColumn<int>("previewLeft");
        QTest::addColumn<int>("previewHeight");
        QTest::addColumn<int>("helpLeft");
        QTest::addColumn<int>("playLeft");
        QTest::addColumn<QPoint>("playImage");
        // (W - 267) / 2 - 30 cut toward zero; the preview 0.59 as high as wide.
        QTest::newRow("design") << 1200 << 436 << 733 << 257 << 1027 << 556 << QPoint(919, 140);
        QTest::newRow("1600") << 1600 << 636 << 933 << 375 << 1427 << 756 << QPoint(1219, 199);
        // With an odd width the halving rounds down. (1201 - 267) / 2 = 467, and less 30 that is
        // 437. The preview then starts at 267 + 437 + 30 = 734. Its height is 437 × 0.59 = 257.83,
        // which is cut to 257. The help picture starts 142 before the preview's right edge: 734 +
        // 437 - 142 = 1029.
        QTest::newRow("odd 1201") << 1201 << 437 << 734 << 257 << 1029 << 557 << QPoint(920, 140);
    }
    void widths() {
        QFETCH(int, width);
        const MainLayout l = MainLayout::Compute(width, 600);
        QFETCH(int, listWidth);
        QFETCH(int, previewLeft);
        QFETCH(int, previewHeight);
        QFETCH(int, helpLeft);
        QFETCH(int, playLeft);
        QFETCH(QPoint, playImage);
        QCOMPARE(l.SegmentsList.width(), listWidth);
        QCOMPARE(l.PreviewBox.width(), listWidth);
        QCOMPARE(l.PreviewBox.left(), previewLeft);
        QCOMPARE(l.PreviewBox.top(), 44);
        QCOMPARE(l.PreviewBox.height(), previewHeight);
        QCOMPARE(l.HelpCenterLabel.left(), helpLeft);
        // The play button's right edge lines up with the list's right edge. For 1200 that is 267 +
        // 436 - 147 = 556, where 147 is the button's width.
        QCOMPARE(l.newPlayButton.left(), playLeft);
        QCOMPARE(l.PreviewLabel.left(), previewLeft);
        // The 64-pixel play picture is centred in the preview box. For 1200: 733 + (436 - 64) / 2
        // = 919 across, and 44 + (257 - 64) / 2 = 44 + 96 = 140 down, with 96.5 cut to 96.
        QCOMPARE(l.PlayButtonImage.topLeft(), playImage);
        QCOMPARE(l.newVolumeLabel.topLeft(), QPoint(previewLeft, 44 + previewHeight + 2));
        QCOMPARE(l.VolumeSlider.topLeft(), QPoint(previewLeft + 156 - 60, 44 + previewHeight + 10));
    }

    void bottomAnchors() {
        for (int height : {600, 900}) {
            const MainLayout l = MainLayout::Compute(1200, height);
            QCOMPARE(l.SegmentsList.top(), 44);
            // The list always ends 20 pixels above the bottom edge. At height 600 its rows run
            // from 44 to 579, so bottom() + 1 is 580.
            QCOMPARE(l.SegmentsList.bottom() + 1, height - 20);
            QCOMPARE(l.VersionLabel.top(), height - 22);
        }
    }
};

QTEST_APPLESS_MAIN(TestMainLayout)
#include "tst_MainLayout.moc"
