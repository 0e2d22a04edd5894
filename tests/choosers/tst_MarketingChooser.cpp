/*
 * Drives the marketing chooser sheet, opened through the main window's AddInfo, against a demo
 * service over HTTPS, and the two QR dialogs that fill in the QR text of the row it adds. Each
 * test starts signed in with a one-row playlist from init, and cleanup closes every chooser sheet
 * so the next launch gets a fresh one. Service answers are bent per test with setOverride, and
 * AlertCapture collects every alert shown, so a test can demand none or exactly one. The
 * data-driven tests pair each _data function with its body through QFETCH, one run per row.
 */
#include "ChooserFixture.h"
#include "choosers/ChooseMarketingWindow.h"
#include "choosers/ChooserList.h"
#include "choosers/ChooserPreview.h"
#include "choosers/QRHyperlinkWindow.h"
#include "choosers/QRWifiWindow.h"
#include "support/AlertCapture.h"
#include "support/OpenWindow.h"
#include "support/TestMain.h"
#include "widgets/PictureCanvas.h"
#include "widgets/ProgressWheel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>

using namespace ChooserFixture;
using namespace Qt::StringLiterals;

// The marketing chooser against the stand-in over HTTPS, and the QR dialogs that complete its
// rows.
class MarketingChooserTest : public QObject {
    Q_OBJECT
    DemoService mService;
    // Filled by signIn before each test; this file only passes its address.
    QString mAccess;

    // OK is off while a request runs and comes back on when it ends, even for a category with no
    // videos, so its state marks the end of loading; 10 s leaves room for the HTTPS round trips.
    static void waitReady(ChooseMarketingWindow* sheet) {
        QTRY_VERIFY_WITH_TIMEOUT(sheet->PushButton2()->isEnabled(), 10000);
    }
    // Linear search on column 0 of each video, which holds the slug (see the Video(1) check); -1
    // when absent, which callers reject with QVERIFY(row >= 0).
    static int rowOf(ChooseMarketingWindow* sheet, const QString& slug) {
        for (int row = 0; row < sheet->Videos()->rowCount(); ++row)
            if (sheet->Video(row).at(0) == slug)
                return row;
        return -1;
    }
    // Samples pixel (5, 5), near the corner and away from the centred play button, so it reads the
    // box's own background: black with a video selected, 0x111111 with none.
    static QColor boxColour(ChooseMarketingWindow* sheet) {
        return sheet->PreviewBox()->grab().toImage().pixelColor(5, 5);
    }
    // Chooses the popup row named `category` and waits for its videos.
    static void choose(ChooseMarketingWindow* sheet, const QString& category) {
        // findText gives -1 for a missing name, which the QVERIFY below rejects before
        // setCurrentIndex can be given it.
        const int row = sheet->PopupMenu1()->findText(category);
        QVERIFY(row >= 0);
        // Changing the index starts the request at once, so the disabled controls and the cleared
        // list can be checked before anything is awaited.
        sheet->PopupMenu1()->setCurrentIndex(row);
        QVERIFY(!sheet->PopupMenu1()->isEnabled()); // one request at a time
        QVERIFY(!sheet->PushButton2()->isEnabled());
        QCOMPARE(sheet->Videos()->rowCount(), 0);
        waitReady(sheet);
    }

private slots:
    // The service is started once for the whole test object; errorString says why if it failed.
    void initTestCase() { QVERIFY2(startService(mService), qPrintable(mService.errorString())); }
    void init() {
        QVERIFY(signIn(mService, &mAccess));
        // One marketing row in tab-separated form, so the tests expect one row when nothing is
        // added and two after an OK.
        mainWindow(mService, u"1\tgum-disease-health\t\tGum Disease and Your Health\t100"_s);
    }
    void cleanup() {
        // Closes every sheet left by a failed test; the QTRY waits for the deletion so the next
        // launch does not find the old sheet.
        for (ChooserSheet* sheet : OpenWindow<MainWindow>()->findChildren<ChooserSheet*>())
            sheet->close();
        QTRY_VERIFY(OpenWindow<MainWindow>()->findChildren<ChooserSheet*>().isEmpty());
    }

    // Opening: categories, then the recent videos without a click; the list shows only names.
    void opensOnRecentVideos() {
        // Starts collecting at construction; checked empty at the end so that no path of this test
        // raised an alert.
        AlertCapture alerts;
        // QPointer turns null when the sheet is deleted, which is how QTRY_VERIFY(!sheet) sees it
        // close.
        QPointer<ChooseMarketingWindow> sheet = launch<ChooseMarketingWindow>(&MainWindow::AddInfo);
        QVERIFY(sheet);
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QCOMPARE(sheet->size(), QSize(800, 386));
        QCOMPARE(sheet->windowTitle(), u"Marketing Video Selector"_s);
        QCOMPARE(sheet->findChild<QLabel*>(u"Label1"_s)->text(), u"Category:"_s);
        QCOMPARE(sheet->findChild<QLabel*>(u"Label2"_s)->text(), u"Preview:"_s);
        QCOMPARE(sheet->PreviewBox()->size(), QSize(446, 250));
        QCOMPARE(sheet->PreviewBox()->PlayButtonImage()->size(), QSize(64, 64));
        QCOMPARE(sheet->PreviewBox()->PlayButtonImage()->geometry().center(),
                 sheet->PreviewBox()->rect().center());
        // launch returns before any answer arrives, so every control is still off and the wheel
        // turns.
        QVERIFY(!sheet->PopupMenu1()->isEnabled());
        QVERIFY(!sheet->Listbox1()->isEnabled());
        QVERIFY(!sheet->PushButton2()->isEnabled());
        QVERIFY(sheet->ProgressWheel1()->isVisible());

        waitReady(sheet);
        // Filtered by prefix and in order: the categories are asked for first, then the latest
        // videos with no click in between.
        QCOMPARE(mService.requestedPaths(u"/api/list-"_s),
                 (QStringList{u"/api/list-marketing"_s, u"/api/list-marketing/latest"_s}));
        QComboBox* popup = sheet->PopupMenu1();
        // Seven entries although the service lists six categories: "Added Recently" with id "0" is
        // put first by the sheet, as the three entries for two served categories in
        // negativeCategoryDoesNothing also show.
        QCOMPARE(popup->count(), 7);
        QCOMPARE(popup->itemText(0), u"Added Recently"_s);
        QCOMPARE(popup->itemData(0).toString(), u"0"_s);
        QCOMPARE(popup->itemText(1), u"Cosmetic & Whitening"_s);
        // Item data holds the category id as text; it becomes the last part of the video request
        // path.
        QCOMPARE(popup->itemData(5).toString(), u"7"_s);
        QCOMPARE(popup->currentIndex(), 0);
        QVERIFY(!sheet->ProgressWheel1()->isVisible());

        // All eight fields of a video are kept in the model, but only column 1, the name, is
        // visible.
        QCOMPARE(sheet->Videos()->columnCount(), 8);
        for (int column = 0; column < 8; ++column)
            QCOMPARE(sheet->Listbox1()->isColumnHidden(column), column != 1);
        QCOMPARE(sheet->Videos()->rowCount(), 6);
        // The fields in the order slug, name, qr_type, qr_left, qr_top, qr_width, qr_forecolor,
        // qr_backcolor, all as text and kept in their served form, including the 0x colours.
        QCOMPARE(sheet->Video(1),
                 (QStringList{u"guest-wifi-lounge"_s, u"Free Guest Wi-Fi in Our Lounge"_s, u"2"_s,
                              u"0.80"_s, u"0.60"_s, u"0.15"_s, u"0x0B3D91"_s, u"0xF5F5F5"_s}));
        // The first video is selected on arrival, so the preview shows the play button over a
        // black box.
        QCOMPARE(sheet->Listbox1()->SelectedRow(), 0);
        QVERIFY(sheet->PreviewBox()->PlayButtonImage()->isVisible());
        QCOMPARE(boxColour(sheet), QColor(0, 0, 0));

        // A category with no videos: an empty list, dark grey box, no play button; OK closes
        // without adding.
        choose(sheet, u"Sleep Dentistry"_s);
        // Sleep Dentistry's id is 9, so the path ends in /9 rather than in the popup index.
        QCOMPARE(mService.requestedPaths(u"/api/list-"_s).last(), u"/api/list-marketing/9"_s);
        QCOMPARE(sheet->Videos()->rowCount(), 0);
        // With no rows there is no selection (-1), and the box turns dark grey without a play
        // button.
        QCOMPARE(sheet->Listbox1()->SelectedRow(), -1);
        QVERIFY(!sheet->PreviewBox()->PlayButtonImage()->isVisible());
        QCOMPARE(boxColour(sheet), QColor(0x11, 0x11, 0x11));
        // OK stays on for an empty list, but with nothing selected it only closes the sheet; the
        // playlist keeps its single row.
        QTest::mouseClick(sheet->PushButton2(), Qt::LeftButton);
        QTRY_VERIFY(!sheet);
        QCOMPARE(rows().size(), 1);
        QVERIFY(alerts.alerts().isEmpty());
    }

    // OK adds the eleven-column row, and for QR types 1 and 2 opens the matching dialog once the
    // row is in the playlist and selected; the dialog's OK or Cancel decides the QR text.
    void okAddsTheRowThenTheQRDialog_data() {
        // eleven is the expected row without its QR text, dialog the objectName of the QR dialog
        // expected (empty for none), confirm picks OK over Cancel, qrText the QR text expected at
        // the end.
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QStringList>("eleven");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("qrText");
        // QR type 0 opens no dialog; its QR cells are expected as 0 and its colours in # form.
        QTest::newRow("type 0: no dialog")
            << u"Seasonal"_s << u"holiday-hours"_s
            << QStringList{u"3"_s,      u"holiday-hours"_s,
                           QString(),   u"Holiday Hours && Closures"_s,
                           u"100"_s,    u"0"_s,
                           u"0"_s,      u"0"_s,
                           u"0"_s,      u"#000000"_s,
                           u"#FFFFFF"_s}
            << QString() << true << QString();
        // A link is stored exactly as typed, its leading and trailing spaces and its query
        // characters included.
        QTest::newRow("type 1: link")
            << u"Seasonal"_s << u"back-to-school"_s
            << QStringList{u"3"_s,      u"back-to-school"_s,
                           QString(),   u"Back to School Checkups"_s,
                           u"100"_s,    u"1"_s,
                           u"0.79"_s,   u"0.70"_s,
                           u"0.15"_s,   u"#000000"_s,
                           u"#FFD400"_s}
            << u"QRHyperlinkWindow"_s << true << u" https://example.test/a?b=1&c=2 "_s;
        // Cancelled link: the QR text stays empty. This row's colours are expected in decimal
        // form, so the colour cells keep whatever form each video gives.
        QTest::newRow("type 1: cancelled") << u"Practice Promotions"_s << u"refer-a-friend"_s
                                           << QStringList{u"3"_s,       u"refer-a-friend"_s,
                                                          QString(),    u"Refer a Friend && Save"_s,
                                                          u"100"_s,     u"1"_s,
                                                          u"0.70"_s,    u"0.10"_s,
                                                          u"0.20"_s,    u"0"_s,
                                                          u"16777215"_s}
                                           << u"QRHyperlinkWindow"_s << false << QString();
        // The Wi-Fi text is built from the values the test body types: the semicolons in the name
        // and password are escaped with a backslash, and security index 1 gives T:WPA.
        QTest::newRow("type 2: Wi-Fi")
            << u"Practice Promotions"_s << u"guest-wifi-lounge"_s
            << QStringList{u"3"_s,       u"guest-wifi-lounge"_s,
                           QString(),    u"Free Guest Wi-Fi in Our Lounge"_s,
                           u"100"_s,     u"2"_s,
                           u"0.80"_s,    u"0.60"_s,
                           u"0.15"_s,    u"0x0B3D91"_s,
                           u"0xF5F5F5"_s}
            << u"QRWifiWindow"_s << true << u"WIFI:T:WPA;S:Guest\\;Lounge;P:smile\\;123;;"_s;
        // Cancelled Wi-Fi dialog: the QR text stays empty whatever was typed.
        QTest::newRow("type 2: cancelled") << u"Orthodontics"_s << u"aligner-open-house"_s
                                           << QStringList{u"3"_s,       u"aligner-open-house"_s,
                                                          QString(),    u"Aligner Open House"_s,
                                                          u"100"_s,     u"2"_s,
                                                          u"0.06"_s,    u"0.08"_s,
                                                          u"0.14"_s,    u"2961478"_s,
                                                          u"15658734"_s}
                                           << u"QRWifiWindow"_s << false << QString();
    }
    void okAddsTheRowThenTheQRDialog() {
        QFETCH(QString, category);
        QFETCH(QString, slug);
        QFETCH(QStringList, eleven);
        QFETCH(QString, dialog);
        QFETCH(bool, confirm);
        QFETCH(QString, qrText);
        AlertCapture alerts;
        QPointer<ChooseMarketingWindow> sheet = launch<ChooseMarketingWindow>(&MainWindow::AddInfo);
        waitReady(sheet);
        choose(sheet, category);
        // The chosen entry's id, so that the last request can be checked against the popup entry
        // rather than a fixed path.
        const QString id =
            sheet->PopupMenu1()->itemData(sheet->PopupMenu1()->currentIndex()).toString();
        QCOMPARE(mService.requestedPaths(u"/api/list-"_s).last(), u"/api/list-marketing/"_s + id);
        const int row = rowOf(sheet, slug);
        QVERIFY(row >= 0);
        // Selects the video by slug, since its row position is not fixed.
        sheet->Listbox1()->SelectRow(row);
        QTest::mouseClick(sheet->PushButton2(), Qt::LeftButton);

        // The row is there and selected before any dialog.
        QCOMPARE(rows().size(), 2);
        // The playlist row has one cell more than eleven: an empty QR text, present before any
        // dialog runs.
        QStringList twelve = eleven;
        twelve << QString();
        QCOMPARE(rows().last(), twelve);
        // Row 1 is the new one, appended after the row from init and selected before the dialog
        // opens.
        QCOMPARE(OpenWindow<MainWindow>()->Document()->SelectedRow(), 1);
        if (dialog.isEmpty()) {
            // The sheet may already be gone by now, so it is tested for null before QRDialog is
            // called.
            QVERIFY(!sheet || !sheet->QRDialog());
            QTRY_VERIFY(!sheet);
        } else {
            QVERIFY(sheet);
            QPointer<QDialog> qr = sheet->QRDialog();
            QVERIFY(qr);
            QCOMPARE(qr->objectName(), dialog);
            QVERIFY(qr->isVisible());
            QVERIFY(qr->isModal());
            // The dialog is modal on top of the sheet; the sheet closes only after the dialog
            // ends.
            QVERIFY(sheet->isVisible()); // the chooser waits for the dialog
            // The Wi-Fi values contain semicolons so that the escaping in the expected text is
            // exercised; index 1 is the WPA entry.
            if (auto* wifi = qobject_cast<QRWifiWindow*>(qr.data())) {
                wifi->TextField1()->setText(u"Guest;Lounge"_s);
                wifi->SecurityMenu()->setCurrentIndex(1);
                wifi->PasswordField()->setText(u"smile;123"_s);
            } else if (auto* link = qobject_cast<QRHyperlinkWindow*>(qr.data())) {
                // For a cancelled row the field still gets text, so that OK is on and Cancel is
                // shown to write nothing.
                link->TextField1()->setText(qrText.isEmpty() ? u"ignored"_s : qrText);
            }
            // PushButton2 is OK and PushButton1 Cancel, as the labels checked in hyperlinkDialog
            // show.
            QTest::mouseClick(
                qr->findChild<QPushButton*>(confirm ? u"PushButton2"_s : u"PushButton1"_s),
                Qt::LeftButton);
            // Both dialog and sheet close, and then the QR text cell holds qrText, empty after
            // Cancel.
            QTRY_VERIFY(!qr);
            QTRY_VERIFY(!sheet);
            twelve[Segment::QRText] = qrText;
            QCOMPARE(rows().last(), twelve);
        }
        // Still two rows: the dialog edits the added row and appends nothing.
        QCOMPARE(rows().size(), 2);
        QVERIFY(alerts.alerts().isEmpty());
    }

    // A negative category id asks for nothing: the list stays as it was.
    void negativeCategoryDoesNothing() {
        AlertCapture alerts;
        // One category has a negative numeric id and the other a text id, so this also shows that
        // an id given as text is accepted.
        QVERIFY(mService.setOverride(u"GET"_s, u"/api/list-marketing"_s, 200,
                                     u"[{\"name\":\"Broken\",\"id\":-4},"
                                     "{\"name\":\"Seasonal\",\"id\":\"7\"}]"_s));
        QPointer<ChooseMarketingWindow> sheet = launch<ChooseMarketingWindow>(&MainWindow::AddInfo);
        waitReady(sheet);
        // Two served categories plus "Added Recently".
        QCOMPARE(sheet->PopupMenu1()->count(), 3);
        // Choosing the negative id sends no request: popup and OK stay on, and the six latest
        // videos remain.
        sheet->PopupMenu1()->setCurrentIndex(1);
        QVERIFY(sheet->PopupMenu1()->isEnabled());
        QVERIFY(sheet->PushButton2()->isEnabled());
        QCOMPARE(sheet->Videos()->rowCount(), 6);
        // The only request under this prefix is the one made at opening; the categories path does
        // not share the trailing slash.
        QCOMPARE(mService.requestedPaths(u"/api/list-marketing/"_s),
                 QStringList{u"/api/list-marketing/latest"_s});
        // The id given as text "7" loads /7 like a numeric one.
        choose(sheet, u"Seasonal"_s);
        QCOMPARE(mService.requestedPaths(u"/api/list-marketing/"_s).last(),
                 u"/api/list-marketing/7"_s);
        QVERIFY(alerts.alerts().isEmpty());
    }

    void failuresAlertAndClose_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("drop");
        // drop cuts the connection, so a transport error text is shown in place of one of the two
        // fixed alerts.
        QTest::addColumn<QString>("alert"); // empty: a reason text
        const QString categories = ChooseMarketingWindow::CategoriesAlert();
        const QString videos = ChooseMarketingWindow::VideosAlert();
        const QString categoriesPath = u"/api/list-marketing"_s;
        const QString latest = u"/api/list-marketing/latest"_s;
        // The 401 body's message is not shown; the alert is the fixed categories text.
        QTest::newRow("categories 401, no body shown")
            << categoriesPath << 401 << u"{\"message\":\"Unauthenticated.\"}"_s << false
            << categories;
        QTest::newRow("categories invalid JSON")
            << categoriesPath << 200 << u"<html>"_s << false << categories;
        // A name that is not text rejects the whole category list.
        QTest::newRow("categories name not text")
            << categoriesPath << 200 << u"[{\"name\":5,\"id\":1}]"_s << false << categories;
        QTest::newRow("categories dropped")
            << categoriesPath << -1 << QString() << true << QString();
        QTest::newRow("videos 500") << latest << 500 << u"busy"_s << false << videos;
        QTest::newRow("videos invalid JSON") << latest << 200 << u"[{"_s << false << videos;
        // Unlike the category id, the qr_ fields given as text are refused, so the video list
        // fails.
        QTest::newRow("videos qr_type as text")
            << latest << 200
            << u"[{\"name\":\"A\",\"slug\":\"a\",\"qr_type\":\"1\",\"qr_left\":\"0\","
               "\"qr_top\":\"0\",\"qr_width\":\"0\",\"qr_forecolor\":\"0\",\"qr_backcolor\":\"0\"}]"_s
            << false << videos;
        QTest::newRow("videos dropped") << latest << -1 << QString() << true << QString();
    }
    void failuresAlertAndClose() {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(bool, drop);
        QFETCH(QString, alert);
        AlertCapture alerts;
        // Bends only the request named by path; the other request keeps its usual answer.
        QVERIFY(mService.setOverride(u"GET"_s, path, status, body, 0, drop, -1));
        QPointer<ChooseMarketingWindow> sheet = launch<ChooseMarketingWindow>(&MainWindow::AddInfo);
        // On any failure the sheet closes on its own; 10 s covers a dropped connection.
        QTRY_VERIFY_WITH_TIMEOUT(!sheet, 10000);
        QCOMPARE(alerts.alerts().size(), 1);
        // For a dropped connection only the alert's form is checked: not empty and not the fixed
        // failure text.
        if (alert.isEmpty()) {
            QVERIFY(!alerts.alerts().first().isEmpty());
            QVERIFY(!alerts.alerts().first().startsWith(u"Could not get list"_s));
        } else {
            QCOMPARE(alerts.alerts().first(), alert);
        }
        // A failed load leaves the playlist at its one row.
        QCOMPARE(rows().size(), 1);
    }

    // Cancel while the videos load: closed at once, nothing added, no late alert.
    void cancelWhileLoading() {
        AlertCapture alerts;
        // The latest videos answer with 500 only after 5000 ms, so the categories arrive while the
        // videos still load.
        QVERIFY(
            mService.setOverride(u"GET"_s, u"/api/list-marketing/latest"_s, 500, u"late"_s, 5000));
        QPointer<ChooseMarketingWindow> sheet = launch<ChooseMarketingWindow>(&MainWindow::AddInfo);
        // Seven entries means the categories have loaded; OK stays off because the videos have
        // not.
        QTRY_COMPARE_WITH_TIMEOUT(sheet->PopupMenu1()->count(), 7, 10000);
        QVERIFY(!sheet->PushButton2()->isEnabled());
        // PushButton1 is Cancel; it works while a request is still pending.
        QTest::mouseClick(sheet->PushButton1(), Qt::LeftButton);
        QTRY_VERIFY(!sheet);
        QCOMPARE(rows().size(), 1);
        // No alert: the pending 500 that would raise the videos alert does not reach the user.
        QVERIFY(alerts.alerts().isEmpty());
    }

    // The Wi-Fi dialog on its own: its controls, the password field following the security type
    // while keeping its text, each type's text, and Cancel writing nothing.
    void wifiDialog_data() {
        QTest::addColumn<int>("security");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("qrText");
        // The open network ignores the password typed earlier: T:nopass and no P field.
        QTest::newRow("open, password typed earlier")
            << 0 << true << u"WIFI:T:nopass;S:Harbour Guest;;"_s;
        // WPA and WEP add the password with its colon escaped and its trailing space kept.
        QTest::newRow("WPA") << 1 << true << u"WIFI:T:WPA;S:Harbour Guest;P:pa\\:ss ;;"_s;
        QTest::newRow("WEP") << 2 << true << u"WIFI:T:WEP;S:Harbour Guest;P:pa\\:ss ;;"_s;
        // Cancel keeps the QR text that was set before the dialog opened.
        QTest::newRow("cancel") << 1 << false << u"before"_s;
    }
    void wifiDialog() {
        QFETCH(int, security);
        QFETCH(bool, confirm);
        QFETCH(QString, qrText);
        PlaylistDocument* list = OpenWindow<MainWindow>()->Document();
        // A marketing segment with QR type 2, followed by its three QR fractions and two colours.
        list->AppendSegment(
            Segment::Marketing(u"guest-wifi-lounge"_s, u"Wi-Fi"_s,
                               {u"2"_s, u"0.8"_s, u"0.6"_s, u"0.15"_s, u"0"_s, u"0"_s}));
        // The appended segment is the selected row, so this sets its QR text to the value Cancel
        // must keep.
        list->SetSelectedCell(Segment::QRText, u"before"_s);
        QPointer<QRWifiWindow> dialog = new QRWifiWindow(list, OpenWindow<MainWindow>());
        // open() shows the dialog window-modal and returns at once, so the test can drive it.
        dialog->open();
        QCOMPARE(dialog->size(), QSize(342, 285));
        // Equal minimum and maximum sizes: the dialog cannot be resized.
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        QCOMPARE(dialog->windowTitle(), u"Brenlow Video Selector"_s);
        QCOMPARE(dialog->findChild<QLabel*>(u"Label1"_s)->text(), u"WiFi network name:"_s);
        QCOMPARE(dialog->findChild<QLabel*>(u"Label4"_s)->text(), u"Security type:"_s);
        QCOMPARE(dialog->findChild<QLabel*>(u"Label3"_s)->text(), u"WiFi password:"_s);
        QCOMPARE(dialog->TextField1()->width(), 270);
        QCOMPARE(dialog->SecurityMenu()->width(), 178);
        QCOMPARE(dialog->SecurityMenu()->count(), 3);
        QCOMPARE(dialog->SecurityMenu()->itemText(0), u"None (Open Network)"_s);
        QCOMPARE(dialog->SecurityMenu()->itemText(1), u"WPA (Most Common)"_s);
        QCOMPARE(dialog->SecurityMenu()->itemText(2), u"WEP"_s);
        QCOMPARE(dialog->SecurityMenu()->currentIndex(), 0);
        QCOMPARE(dialog->PasswordField()->echoMode(), QLineEdit::Password);
        // The password is off for the default open network.
        QVERIFY(!dialog->PasswordField()->isEnabled());
        QVERIFY(dialog->TextField1()->text().isEmpty());
        // OK is the default button, so Return in the name field confirms the dialog.
        QVERIFY(dialog->PushButton2()->isDefault());

        QTest::keyClicks(dialog->TextField1(), u"Harbour Guest"_s);
        dialog->SecurityMenu()->setCurrentIndex(1);
        QVERIFY(dialog->PasswordField()->isEnabled());
        QTest::keyClicks(dialog->PasswordField(), u"pa:ss "_s);
        // Turning the password off and on again keeps its text; only its enabled state follows the
        // security type.
        dialog->SecurityMenu()->setCurrentIndex(0);
        QVERIFY(!dialog->PasswordField()->isEnabled());
        QCOMPARE(dialog->PasswordField()->text(), u"pa:ss "_s);
        dialog->SecurityMenu()->setCurrentIndex(2);
        QVERIFY(dialog->PasswordField()->isEnabled());
        QCOMPARE(dialog->PasswordField()->text(), u"pa:ss "_s);
        dialog->SecurityMenu()->setCurrentIndex(security);

        // Confirms through Return rather than a click, to rely on the default button.
        if (confirm)
            QTest::keyClick(dialog->TextField1(), Qt::Key_Return);
        else
            QTest::mouseClick(dialog->PushButton1(), Qt::LeftButton);
        // The dialog deletes itself on closing, so the QPointer becomes null.
        QTRY_VERIFY(!dialog);
        // The QR type cell keeps its 2; only the QR text changes.
        QCOMPARE(rows().last().at(Segment::QRText), qrText);
        QCOMPARE(rows().last().at(Segment::QRType), u"2"_s);
    }

    // The link dialog on its own: an empty link (spaces only, too) is refused, OK waits for one.
    void hyperlinkDialog() {
        PlaylistDocument* list = OpenWindow<MainWindow>()->Document();
        // A segment of QR type 1, the link type.
        list->AppendSegment(Segment::Marketing(
            u"smile-club"_s, u"Club"_s, {u"1"_s, u"0.8"_s, u"0.6"_s, u"0.15"_s, u"0"_s, u"0"_s}));
        list->SetSelectedCell(Segment::QRText, u"before"_s);
        QPointer<QRHyperlinkWindow> dialog = new QRHyperlinkWindow(list, OpenWindow<MainWindow>());
        dialog->open();
        QCOMPARE(dialog->size(), QSize(342, 286));
        QCOMPARE(dialog->windowTitle(), u"Brenlow Video Selector"_s);
        QCOMPARE(dialog->findChild<QLabel*>(u"Label1"_s)->text(),
                 u"Type or paste link for QR code:"_s);
        QCOMPARE(dialog->TextField1()->width(), 270);
        QCOMPARE(dialog->PushButton1()->text(), u"Cancel"_s);
        QCOMPARE(dialog->PushButton2()->text(), u"OK"_s);
        QVERIFY(dialog->TextField1()->text().isEmpty());
        // OK is off for an empty field and stays off for spaces only.
        QVERIFY(!dialog->PushButton2()->isEnabled());
        QTest::keyClicks(dialog->TextField1(), u"   "_s);
        QVERIFY(!dialog->PushButton2()->isEnabled());
        // Return does nothing while the default button is off; the dialog stays open.
        QTest::keyClick(dialog->TextField1(), Qt::Key_Return);
        QVERIFY(dialog && dialog->isVisible());
        QTest::keyClicks(dialog->TextField1(), u"x"_s);
        QVERIFY(dialog->PushButton2()->isEnabled());
        QTest::mouseClick(dialog->PushButton2(), Qt::LeftButton);
        QTRY_VERIFY(!dialog);
        // The text is stored as typed, leading spaces included; they only count once something
        // else is typed.
        QCOMPARE(rows().last().at(Segment::QRText), u"   x"_s);
    }
};

REELMONT_TEST_MAIN(MarketingChooserTest)
#include "tst_MarketingChooser.moc"
