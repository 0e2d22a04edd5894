#include "ChooserFixture.h"
#include "choosers/ChooseEducationWindow.h"
#include "choosers/ChooseGreetingWindow.h"
#include "choosers/ChooseMarketingWindow.h"
#include "choosers/ChoosePlaylistWindow.h"
#include "choosers/ChooserList.h"
#include "choosers/ChooserPreview.h"
#include "choosers/QRHyperlinkWindow.h"
#include "choosers/QRWifiWindow.h"
#include "playback/FloatingQRWindow.h"
#include "playback/PlaybackTiming.h"
#include "playback/ServiceVideoContainer.h"
#include "support/AlertCapture.h"
#include "support/OpenWindow.h"
#include "support/TestMain.h"
#include "widgets/PictureCanvas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QNetworkReply>
#include <QPainter>
#include <QPushButton>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

using namespace ChooserFixture;
using namespace Qt::StringLiterals;

// The previews of the marketing and premade choosers play the stand-in's clips under X; with
// REELMONT_SCREENSHOTS set, pictures of every chooser are written there (docs/ holds them).
class ChooserPreviewsTest : public QObject {
    Q_OBJECT
    DemoService mService;
    QString mAccess;

    static ServiceVideoContainer* preview(ChooserPreview* box) {
        return qobject_cast<ServiceVideoContainer*>(box->ServiceVideoPlayer());
    }
    static void clickBox(ChooserPreview* box) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(30, 30));
    }
    // The sheet as the user sees it: the window's own picture, with the preview's current
    // video frame where the player shows it (a grab of the video widget is blank).
    static QImage look(QWidget* sheet, ServiceVideoContainer* player = nullptr) {
        QImage shot = sheet->grab().toImage();
        if (player) {
            const QImage frame = player->MediaPlayer()->videoSink()->videoFrame().toImage();
            QPainter p(&shot);
            const QRect area = player->geometry();
            p.fillRect(area, Qt::black);
            const QSize size = frame.size().scaled(area.size(), Qt::KeepAspectRatio);
            p.drawImage(QRect(area.topLeft() + QPoint((area.width() - size.width()) / 2,
                                                      (area.height() - size.height()) / 2),
                              size),
                        frame);
        }
        return shot;
    }
    static void save(const QImage& shot, const QString& name) {
        const QString folder = qEnvironmentVariable("REELMONT_SCREENSHOTS");
        if (!folder.isEmpty())
            QVERIFY(shot.save(folder + u"/"_s + name + u".png"_s));
    }
    static bool noQRWindow() {
        for (QWidget* w : QApplication::allWidgets())
            if (qobject_cast<FloatingQRWindow*>(w) && w->isVisible())
                return false;
        return true;
    }

private slots:
    void initTestCase() {
        QVERIFY(!QFontInfo(QApplication::font()).family().isEmpty());
        QVERIFY2(startService(mService), qPrintable(mService.errorString()));
    }
    void init() {
        QVERIFY(signIn(mService, &mAccess));
        mainWindow(mService, u"1\tgum-disease-health\t\tGum Disease and Your Health\t100"_s);
        QVERIFY(QTest::qWaitForWindowExposed(OpenWindow<MainWindow>()));
    }
    void cleanup() {
        for (ChooserSheet* sheet : OpenWindow<MainWindow>()->findChildren<ChooserSheet*>())
            sheet->close();
        QTRY_VERIFY(OpenWindow<MainWindow>()->findChildren<ChooserSheet*>().isEmpty());
        PlaybackTiming::SetGiveUpMs(10000);
    }

    // A click on the box streams the selected video from the marketing folder over the box,
    // without a QR code; another selection, another click and closing each end it.
    void marketingPreview() {
        AlertCapture alerts;
        QPointer<ChooseMarketingWindow> sheet = launch<ChooseMarketingWindow>(&MainWindow::AddInfo);
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QTRY_VERIFY_WITH_TIMEOUT(sheet->PushButton2()->isEnabled(), 10000);
        ChooserPreview* box = sheet->PreviewBox();
        QVERIFY(!box->ServiceVideoPlayer());
        sheet->Listbox1()->SelectRow(1); // guest-wifi-lounge, a Wi-Fi QR video
        QVERIFY(mService.clearLog());

        clickBox(box);
        QPointer<ServiceVideoContainer> player = preview(box);
        QVERIFY(player);
        QVERIFY(player->IsPreview());
        QVERIFY(player->Marketing());
        QCOMPARE(player->QRType(), 0);
        QCOMPARE(player->VideoID(), u"guest-wifi-lounge"_s);
        QCOMPARE(player->parentWidget(), sheet.data());
        QCOMPARE(player->geometry(), box->geometry());
        QTRY_COMPARE_WITH_TIMEOUT(player->MovieStatus(), 2, 8000);
        QCOMPARE(mService.requestedPaths(u"/zunotv/"_s),
                 QStringList{u"/zunotv/marketing/1080p/guest-wifi-lounge.mp4"_s});
        QVERIFY(player->Stream()->url().query().contains(u"sig="_s));
        QVideoSink* sink = player->MediaPlayer()->videoSink();
        QTRY_VERIFY_WITH_TIMEOUT(sink->videoFrame().isValid(), 5000);
        QVERIFY(!player->QRRendered());
        QVERIFY(noQRWindow());
        save(look(sheet, player), u"marketing-chooser"_s);

        // Another selection ends the preview; the play button stays.
        sheet->Listbox1()->SelectRow(2);
        QVERIFY(!box->ServiceVideoPlayer());
        QTRY_VERIFY(!player);
        QVERIFY(box->PlayButtonImage()->isVisible());

        // A click replaces a running preview; closing the chooser ends it.
        clickBox(box);
        player = preview(box);
        QVERIFY(player);
        clickBox(box);
        QTRY_VERIFY(!player);
        player = preview(box);
        QVERIFY(player);
        QTest::mouseClick(sheet->PushButton1(), Qt::LeftButton);
        QTRY_VERIFY(!sheet);
        QTRY_VERIFY(!player);
        QCOMPARE(rows().size(), 1);
        QVERIFY(alerts.alerts().isEmpty());
    }

    // A preview whose video has ended stays where it is, showing its last picture, until the
    // next selection, click or closing of the chooser.
    void endedPreviewStays() {
        AlertCapture alerts;
        // The 3-second clip ends before this; the end is the end of the video.
        PlaybackTiming::SetGiveUpMs(1000);
        QPointer<ChooseMarketingWindow> sheet = launch<ChooseMarketingWindow>(&MainWindow::AddInfo);
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QTRY_VERIFY_WITH_TIMEOUT(sheet->PushButton2()->isEnabled(), 10000);
        ChooserPreview* box = sheet->PreviewBox();
        sheet->Listbox1()->SelectRow(1);
        clickBox(box);
        QPointer<ServiceVideoContainer> player = preview(box);
        QVERIFY(player);
        QTRY_COMPARE_WITH_TIMEOUT(player->MovieStatus(), 2, 8000);
        QVERIFY(player->StatusCheckTimer()->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!player || player->MovieStatus() != 2, 10000);
        // The end has been seen (the ticks stop); the player is still there.
        QTRY_VERIFY(!player || !player->StatusCheckTimer()->isActive());
        QVERIFY(player);
        QTest::qWait(300); // a close would delete it on the next turn of the event loop
        QVERIFY(player);
        QVERIFY(!player->IsClosed());
        QVERIFY(player->isVisible());
        QCOMPARE(player->geometry(), box->geometry());
        QCOMPARE(box->ServiceVideoPlayer(), player.data());
        const QVideoFrame last = player->MediaPlayer()->videoSink()->videoFrame();
        QVERIFY(last.isValid());
        QVERIFY(!last.toImage().isNull());

        // The next click replaces it.
        clickBox(box);
        QTRY_VERIFY(!player);
        QVERIFY(preview(box));
        QVERIFY(alerts.alerts().isEmpty());
    }

    // Premade previews take education videos from the education folder and every other kind
    // from the marketing folder; choosing another playlist ends a preview.
    void premadePreview() {
        AlertCapture alerts;
        QPointer<ChoosePlaylistWindow> sheet =
            launch<ChoosePlaylistWindow>(&MainWindow::AddCloudPlaylist);
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QTRY_VERIFY_WITH_TIMEOUT(sheet->PushButton2()->isEnabled(), 10000);
        ChooserPreview* box = sheet->PreviewBox();
        QCOMPARE(sheet->Segments()->Cell(0, Segment::Kind), u"1"_s);
        QVERIFY(mService.clearLog());

        clickBox(box);
        QPointer<ServiceVideoContainer> player = preview(box);
        QVERIFY(player);
        QVERIFY(!player->Marketing());
        QTRY_COMPARE_WITH_TIMEOUT(player->MovieStatus(), 2, 8000);
        QCOMPARE(mService.requestedPaths(u"/zunotv/"_s),
                 QStringList{u"/zunotv/education/1080p/brushing-flossing-basics.mp4"_s});
        QTRY_VERIFY_WITH_TIMEOUT(player->MediaPlayer()->videoSink()->videoFrame().isValid(), 5000);
        save(look(sheet, player), u"premade-playlist-chooser"_s);

        // A marketing segment with a QR code: the marketing folder, and no code.
        QCOMPARE(sheet->Segments()->Cell(1, Segment::QRType), u"2"_s);
        sheet->Listbox1()->SelectRow(1);
        QTRY_VERIFY(!player);
        QVERIFY(mService.clearLog());
        clickBox(box);
        player = preview(box);
        QVERIFY(player && player->Marketing());
        QCOMPARE(player->QRType(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(player->MovieStatus(), 2, 8000);
        QCOMPARE(mService.requestedPaths(u"/zunotv/"_s),
                 QStringList{u"/zunotv/marketing/1080p/guest-wifi-lounge.mp4"_s});
        QVERIFY(noQRWindow());

        sheet->PopupMenu1()->setCurrentIndex(1);
        QVERIFY(!box->ServiceVideoPlayer());
        QTRY_VERIFY(!player);
        QTRY_VERIFY_WITH_TIMEOUT(sheet->PushButton2()->isEnabled(), 10000);
        QVERIFY(alerts.alerts().isEmpty());
    }

    // Pictures of the other choosers and the QR dialogs, filled as a user would.
    void screenshots() {
        AlertCapture alerts;
        QPointer<ChooseEducationWindow> zuno =
            launch<ChooseEducationWindow>(&MainWindow::AddEducation);
        QTRY_VERIFY_WITH_TIMEOUT(zuno->PushButton2()->isEnabled(), 10000);
        zuno->CheckBox1()->setChecked(true);
        save(look(zuno), u"education-chooser"_s);
        zuno->close();
        QTRY_VERIFY(!zuno);

        QPointer<ChooseGreetingWindow> greeting =
            launch<ChooseGreetingWindow>(&MainWindow::AddGreeting);
        QTRY_VERIFY_WITH_TIMEOUT(greeting->PushButton2()->isEnabled(), 10000);
        save(look(greeting), u"greeting-chooser"_s);
        greeting->close();
        QTRY_VERIFY(!greeting);

        PlaylistDocument* list = OpenWindow<MainWindow>()->Document();
        list->SelectRow(0);
        auto* link = new QRHyperlinkWindow(list, OpenWindow<MainWindow>());
        link->TextField1()->setText(u"https://www.harbourview-dental.example/book"_s);
        link->show();
        QVERIFY(QTest::qWaitForWindowExposed(link));
        save(look(link), u"qr-link-dialog"_s);
        link->close();

        auto* wifi = new QRWifiWindow(list, OpenWindow<MainWindow>());
        wifi->TextField1()->setText(u"Harbourview Guest"_s);
        wifi->SecurityMenu()->setCurrentIndex(1);
        wifi->PasswordField()->setText(u"smile2026"_s);
        wifi->show();
        QVERIFY(QTest::qWaitForWindowExposed(wifi));
        save(look(wifi), u"qr-wifi-dialog"_s);
        wifi->close();
        QCOMPARE(rows().size(), 1);
        QVERIFY(alerts.alerts().isEmpty());
    }
};

REELMONT_TEST_MAIN(ChooserPreviewsTest)
#include "tst_ChooserPreviews.moc"
