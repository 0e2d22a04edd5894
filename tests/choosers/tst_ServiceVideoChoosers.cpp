/*
 * Drives the education and greeting choosers through the main window's launchers against a running
 * DemoService, started once per run, with each test signing in again and opening a main window
 * that holds one row. Overrides set on the service shape each answer (status, body, delay,
 * dropping, how often applied), AlertCapture or RealAlerts records the alerts, and the checks read
 * the sheet's widgets, the service's request log and the playlist rows after the sheet closes.
 * cleanup closes any sheet still open, so each test begins with none.
 */
#include "ChooserFixture.h"
#include "base/OutsideText.h"
#include "base/SystemLog.h"
#include "choosers/ChooseEducationWindow.h"
#include "choosers/ChooseGreetingWindow.h"
#include "choosers/ChooseMarketingWindow.h"
#include "choosers/ChoosePlaylistWindow.h"
#include "editor/SegmentsList.h"
#include "net/HttpConnection.h"
#include "playlist/PlaylistModel.h"
#include "support/AlertCapture.h"
#include "support/OpenWindow.h"
#include "support/TestMain.h"
#include "widgets/ProgressWheel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyledItemDelegate>

using namespace ChooserFixture;
using namespace Qt::StringLiterals;

// The education and greeting choosers against the stand-in over HTTPS, opened by the main
// window's launchers.
class ServiceVideoChoosersTest : public QObject {
    Q_OBJECT
    DemoService mService;
    // Bearer token from the sign-in in each init; the education test checks that the chooser sent
    // exactly this token in its Authorization header.
    QString mAccess;

    // OK turns on only once a non-empty list is in (emptyListAddsNothing shows it stays off for
    // zero entries), so its being enabled marks the loaded list; 10 s covers the delayed answers
    // some tests set up.
    static void waitReady(ServiceVideoChooser* sheet) {
        QTRY_VERIFY_WITH_TIMEOUT(sheet->PushButton2()->isEnabled(), 10000);
    }

private slots:
    void initTestCase() { QVERIFY2(startService(mService), qPrintable(mService.errorString())); }
    void init() {
        QVERIFY(signIn(mService, &mAccess));
        // Every test starts from one kind-"0" file row, so rows().size() is 1 before a chooser
        // adds anything and 2 after one addition.
        mainWindow(mService, u"0\tfile:///tmp/a.mp4\t\ta.mp4\t100"_s);
    }
    void cleanup() {
        // A sheet left open by a failed check would be found again by findChildren in the next
        // test, which looks sheets up by object name; the wait lasts until the closed sheets are
        // gone from the main window's children.
        for (ChooserSheet* sheet : OpenWindow<MainWindow>()->findChildren<ChooserSheet*>())
            sheet->close();
        QTRY_VERIFY(OpenWindow<MainWindow>()->findChildren<ChooserSheet*>().isEmpty());
    }

    // The education chooser: a window-modal sheet that fetches the list with the bearer token,
    // keeps OK and Return inert until the list is in, and adds the chosen video, "-en" when
    // captions are asked for.
    void educationAddsTheChosenVideo_data() {
        QTest::addColumn<bool>("captions");
        QTest::newRow("plain") << false;
        QTest::newRow("captions") << true;
    }
    void educationAddsTheChosenVideo() {
        QFETCH(bool, captions);
        AlertCapture alerts;
        // Hold the answer back long enough to try OK and Return before it arrives.
        QVERIFY(mService.setOverride(u"GET"_s, u"/api/list-edu"_s, -1, {}, 600, false, 1));
        QPointer<ChooseEducationWindow> sheet =
            launch<ChooseEducationWindow>(&MainWindow::AddEducation);
        QVERIFY(sheet);
        QCOMPARE(sheet->parentWidget(), OpenWindow<MainWindow>());
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QCOMPARE(sheet->size(), QSize(500, 156));
        QCOMPARE(sheet->minimumSize(), sheet->maximumSize());
        QCOMPARE(sheet->windowTitle(), u"Brenlow Video Selector"_s);
        QCOMPARE(sheet->findChild<QLabel*>(u"Label1"_s)->text(),
                 u"Choose a patient education video:"_s);
        QCOMPARE(sheet->PopupMenu1()->width(), 428);
        QCOMPARE(sheet->CheckBox1()->text(), u"Show Audio Captions"_s);
        QVERIFY(!sheet->CheckBox1()->isChecked());
        QCOMPARE(sheet->PushButton1()->text(), u"Cancel"_s);
        QCOMPARE(sheet->PushButton2()->text(), u"OK"_s);
        QVERIFY(sheet->PushButton2()->isDefault());

        // Loading: popup and OK disabled, wheel turning, Return does nothing.
        QVERIFY(!sheet->PopupMenu1()->isEnabled());
        QVERIFY(!sheet->PushButton2()->isEnabled());
        QVERIFY(sheet->ProgressWheel1()->isVisible());
        QTest::keyClick(sheet, Qt::Key_Return);
        // Return while loading must not accept: the sheet still exists and the row count stays at
        // 1.
        QVERIFY(sheet);
        QCOMPARE(rows().size(), 1);

        waitReady(sheet);
        QVERIFY(sheet->PopupMenu1()->isEnabled());
        QVERIFY(!sheet->ProgressWheel1()->isVisible());
        // The unmodified list answer has nine entries and the first is selected on arrival.
        QCOMPARE(sheet->PopupMenu1()->count(), 9);
        QCOMPARE(sheet->PopupMenu1()->currentIndex(), 0);
        QCOMPARE(sheet->PopupMenu1()->itemText(0), u"Brushing & Flossing Basics"_s);
        // Only the first entity of a name is treated.
        QCOMPARE(sheet->PopupMenu1()->itemText(3), u"Crowns & Bridges: Care &amp; Cleaning"_s);

        // The chooser's own request (the main window's update check may be logged around it).
        QJsonObject request;
        // The loop keeps the last entry whose path matches, skipping other requests such as the
        // update check.
        for (const QJsonValue& entry : mService.requestLog())
            if (entry.toObject().value(u"path"_s).toString() == u"/api/list-edu"_s)
                request = entry.toObject();
        QCOMPARE(request.value(u"path"_s).toString(), u"/api/list-edu"_s);
        QCOMPARE(request.value(u"headers"_s).toObject().value(u"Authorization"_s).toString(),
                 u"Bearer "_s + mAccess);
        QCOMPARE(request.value(u"headers"_s).toObject().value(u"Accept"_s).toString(),
                 u"application/json"_s);

        sheet->PopupMenu1()->setCurrentIndex(3);
        sheet->CheckBox1()->setChecked(captions);
        // Return now accepts because OK is the default button and is enabled.
        QTest::keyClick(sheet, Qt::Key_Return);
        QTRY_VERIFY(!sheet);
        const QList<QStringList> now = rows();
        QCOMPARE(now.size(), 2);
        // The row is kind "1", the slug gains "-en" when captions are checked, the third field is
        // empty, every "&" of the title is doubled, and the last field is "100".
        QCOMPARE(now.last(),
                 padded({u"1"_s, captions ? u"crowns-bridges-care-en"_s : u"crowns-bridges-care"_s,
                         QString(), u"Crowns && Bridges: Care &amp; Cleaning"_s, u"100"_s}));
        SegmentsList* list = OpenWindow<MainWindow>()->segmentsList();
        // The added row becomes the selected one, index 1 after the original row 0.
        QCOMPARE(list->Document()->SelectedRow(), 1);
        // Stored as the service's other programs write it; the list shows one "&".
        const auto* shown = qobject_cast<QStyledItemDelegate*>(list->itemDelegate());
        QVERIFY(shown);
        // The delegate's display text turns "&&" back into "&" while the "&amp;" stays as written.
        QCOMPARE(shown->displayText(list->model()->index(1, Segment::Title).data(), QLocale()),
                 u"Crowns & Bridges: Care &amp; Cleaning"_s);
        QVERIFY(alerts.alerts().isEmpty());
    }

    // The add buttons open their choosers, each as a fresh sheet of the main window.
    void buttonsOpenTheirChoosers_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("sheet");
        // Sheets are found by object name, which for the education chooser is not its class name.
        QTest::newRow("education") << u"AddEducationButton"_s << u"ChooseZUNOWindow"_s;
        QTest::newRow("marketing") << u"AddMarketingButton"_s << u"ChooseMarketingWindow"_s;
        QTest::newRow("premade") << u"AddCloudPlaylistButton"_s << u"ChoosePlaylistWindow"_s;
    }
    void buttonsOpenTheirChoosers() {
        QFETCH(QString, button);
        QFETCH(QString, sheet);
        AlertCapture alerts;
        MainWindow* main = OpenWindow<MainWindow>();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        // Two rounds prove each click opens a new sheet: the first is checked gone before the
        // second click, so findChild can only find the new one.
        for (int opening = 0; opening < 2; ++opening) {
            QTest::mouseClick(main->findChild<QWidget*>(button), Qt::LeftButton, {},
                              QPoint(20, 20));
            QPointer<ChooserSheet> open = main->findChild<ChooserSheet*>(sheet);
            QVERIFY(open);
            QVERIFY(open->isVisible());
            QCOMPARE(open->windowModality(), Qt::WindowModal);
            open->close();
            QTRY_VERIFY(!open);
        }
        QVERIFY(alerts.alerts().isEmpty());
    }

    // The greeting chooser: reachable from code, no captions, kind "3".
    void greetingAddsTheChosenGreeting() {
        AlertCapture alerts;
        QPointer<ChooseGreetingWindow> sheet =
            launch<ChooseGreetingWindow>(&MainWindow::AddGreeting);
        QVERIFY(sheet);
        QCOMPARE(sheet->size(), QSize(342, 156));
        QCOMPARE(sheet->windowTitle(), u"Brenlow Video Selector"_s);
        QCOMPARE(sheet->findChild<QLabel*>(u"Label1"_s)->text(), u"Choose a holiday greeting:"_s);
        QCOMPARE(sheet->PopupMenu1()->width(), 270);
        // The greeting sheet has no captions check box at all, not merely a hidden one.
        QVERIFY(!sheet->CheckBox1());
        QVERIFY(!sheet->findChild<QCheckBox*>());
        QCOMPARE(sheet->EducationListRequest()->objectName(), u"GetZUNOList"_s);
        waitReady(sheet);
        // The "/api/list-" prefix matches both list paths, so this proves the greeting chooser
        // never asks for the education list.
        QCOMPARE(mService.requestedPaths(u"/api/list-"_s), QStringList{u"/api/list-greeting"_s});
        QCOMPARE(sheet->PopupMenu1()->itemText(3), u"Spring & Summer Smiles"_s);
        sheet->PopupMenu1()->setCurrentIndex(3);
        QTest::mouseClick(sheet->PushButton2(), Qt::LeftButton);
        QTRY_VERIFY(!sheet);
        // Greetings are stored as kind "3" with the plain slug, never with a captions suffix.
        QCOMPARE(rows().last(), padded({u"3"_s, u"greeting-spring-summer"_s, QString(),
                                        u"Spring && Summer Smiles"_s, u"100"_s}));
        QCOMPARE(OpenWindow<MainWindow>()->Document()->SelectedRow(), 1);
        QVERIFY(alerts.alerts().isEmpty());
    }

    // The service's order is kept; equal names keep their own slugs; the first "amp;" is
    // replaced whatever its case.
    void listKeepsOrderAndDuplicates() {
        AlertCapture alerts;
        // Four entries: "Zeta" first shows no sorting, the two "Same" entries differ only by slug,
        // and "&AMP;" is the first entity of the last name.
        QVERIFY(
            mService.setOverride(u"GET"_s, u"/api/list-edu"_s, 200,
                                 uR"([{"name":"Zeta","slug":"z"},{"name":"Same","slug":"same-1"},
                {"name":"Same","slug":"same-2"},{"name":"A &AMP; B &amp; C","slug":"abc"}])"_s));
        QPointer<ChooseEducationWindow> sheet =
            launch<ChooseEducationWindow>(&MainWindow::AddEducation);
        waitReady(sheet);
        QComboBox* popup = sheet->PopupMenu1();
        QCOMPARE(popup->count(), 4);
        QCOMPARE(popup->itemText(0), u"Zeta"_s);
        // "&AMP;" became "&" despite its case while the later "&amp;" stayed, so "A &AMP; B &amp;
        // C" shows as "A & B &amp; C".
        QCOMPARE(popup->itemText(3), u"A & B &amp; C"_s);
        // Choosing index 2, the second "Same", proves the slug is taken by position: the row gets
        // "same-2", not "same-1".
        popup->setCurrentIndex(2);
        QTest::mouseClick(sheet->PushButton2(), Qt::LeftButton);
        QTRY_VERIFY(!sheet);
        QCOMPARE(rows().last().mid(0, 4), (QStringList{u"1"_s, u"same-2"_s, QString(), u"Same"_s}));
    }

    // Every failure: its alerts, the sheet closed, the playlist as it was.
    void failuresAlertAndClose_data() {
        QTest::addColumn<bool>("greeting");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("drop");
        // Alerts are compared in order: a 401 gives the fixed alert then the body, a 500 with
        // empty body gives the fixed alert then an empty text, bad JSON gives the fixed alert
        // only.
        QTest::addColumn<QStringList>("expected"); // "*" stands for a reason text
        const QString fixed = ServiceVideoChooser::ListAlert();
        const QString unauthenticated = u"{\"message\":\"Unauthenticated.\"}"_s;
        for (bool greeting : {false, true}) {
            const QByteArray who = greeting ? "greeting " : "education ";
            QTest::newRow(who + "401") << greeting << 401 << unauthenticated << false
                                       << QStringList{fixed, unauthenticated};
            QTest::newRow(who + "500 empty body")
                << greeting << 500 << QString() << false << QStringList{fixed, QString()};
            QTest::newRow(who + "invalid JSON")
                << greeting << 200 << u"[{\"name\":"_s << false << QStringList{fixed};
            QTest::newRow(who + "dropped")
                << greeting << -1 << QString() << true << QStringList{u"*"_s};
        }
        // One malformed entry, a wrong top-level type or an array of plain texts fails the whole
        // list just as bad JSON does.
        QTest::newRow("slug not a string")
            << false << 200 << u"[{\"name\":\"A\",\"slug\":7}]"_s << false << QStringList{fixed};
        QTest::newRow("name missing")
            << false << 200 << u"[{\"slug\":\"a\"}]"_s << false << QStringList{fixed};
        QTest::newRow("not an array")
            << false << 200 << u"{\"name\":\"A\",\"slug\":\"a\"}"_s << false << QStringList{fixed};
        QTest::newRow("array of texts")
            << true << 200 << u"[\"a\",\"b\"]"_s << false << QStringList{fixed};
    }
    void failuresAlertAndClose() {
        QFETCH(bool, greeting);
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(bool, drop);
        QFETCH(QStringList, expected);
        AlertCapture alerts;
        const QString path = greeting ? u"/api/list-greeting"_s : u"/api/list-edu"_s;
        // The rule answers with the given status and body, without delay, dropping the connection
        // for the "dropped" rows.
        QVERIFY(mService.setOverride(u"GET"_s, path, status, body, 0, drop, -1));
        // Snapshot of the rows to prove a failed load adds nothing.
        const QList<QStringList> before = rows();
        QPointer<ServiceVideoChooser> sheet =
            greeting ? static_cast<ServiceVideoChooser*>(
                           launch<ChooseGreetingWindow>(&MainWindow::AddGreeting))
                     : launch<ChooseEducationWindow>(&MainWindow::AddEducation);
        QVERIFY(sheet);
        // The sheet closes itself after its alerts; the check waits for that instead of closing
        // it.
        QTRY_VERIFY_WITH_TIMEOUT(!sheet, 10000);
        const QStringList shown = alerts.alerts();
        QCOMPARE(shown.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            // A dropped connection gives one alert whose wording comes from the network layer, so
            // only its presence and that it differs from the fixed alert are checked.
            if (expected[i] == u"*"_s) {
                QVERIFY(!shown[i].isEmpty());
                QVERIFY(shown[i] != ServiceVideoChooser::ListAlert());
            } else {
                QCOMPARE(shown[i], expected[i]);
            }
        }
        QCOMPARE(rows(), before);
    }

    // A 4 MiB error page reaches the alert as its first few hundred characters (laid out whole
    // it would hold the window for minutes); its start goes to the log.
    void longErrorPageIsShownCut() {
        // Real message boxes are shown here, since the cost of laying out a long text only shows
        // in a real box.
        RealAlerts real;
        SystemLog::SetCapture(true);
        SystemLog::ClearCaptured();
        // The guard turns capture off again even when a failed check leaves the test early.
        const auto logOff = qScopeGuard([] { SystemLog::SetCapture(false); });
        // The error body is HttpConnection::MaxAnswerBytes long, the size the comment above gives
        // as 4 MiB, and starts with "xxx".
        QVERIFY(mService.setOverride(QJsonObject{{"path", "/api/list-edu"},
                                                 {"status", 500},
                                                 {"body_bytes", HttpConnection::MaxAnswerBytes}}));
        QPointer<ChooseEducationWindow> sheet =
            launch<ChooseEducationWindow>(&MainWindow::AddEducation);
        // The fixed list alert comes first; pressing it lets the box with the error page appear.
        QVERIFY(RealAlerts::press(RealAlerts::waitFor(ServiceVideoChooser::ListAlert())));
        QMessageBox* page = nullptr;
        // The loop stores the topmost box in page and waits until it is the error page rather than
        // the fixed alert.
        QVERIFY(QTest::qWaitFor(
            [&] { return (page = RealAlerts::top()) && page->text().startsWith(u"xxx"_s); },
            10000));
        // The shown text, ellipsis included, is at most OutsideText::ShownLength characters long.
        QVERIFY2(page->text().size() <= OutsideText::ShownLength,
                 qPrintable(QString::number(page->text().size())));
        QVERIFY(page->text().endsWith(u'\u2026'));
        QVERIFY(RealAlerts::press(page));
        QTRY_VERIFY_WITH_TIMEOUT(!sheet, 10000);
        const QStringList logged = SystemLog::Captured();
        QCOMPARE(logged.size(), 1);
        // One log line holds the page's start cut to LoggedLength; the 100 extra characters leave
        // room for the surrounding words.
        QVERIFY(logged.first().size() <= OutsideText::LoggedLength + 100);
    }

    // An empty list: nothing to choose, OK stays off, nothing breaks.
    void emptyListAddsNothing() {
        AlertCapture alerts;
        QVERIFY(mService.setOverride(u"GET"_s, u"/api/list-edu"_s, 200, u"[]"_s));
        QPointer<ChooseEducationWindow> sheet =
            launch<ChooseEducationWindow>(&MainWindow::AddEducation);
        // The wheel is awaited instead of OK, because OK never turns on for an empty list.
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->ProgressWheel1()->isVisible(), 10000);
        QCOMPARE(sheet->PopupMenu1()->count(), 0);
        QVERIFY(!sheet->PushButton2()->isEnabled());
        // Return with nothing to choose leaves the sheet open.
        QTest::keyClick(sheet, Qt::Key_Return);
        QVERIFY(sheet);
        QTest::mouseClick(sheet->PushButton1(), Qt::LeftButton);
        QTRY_VERIFY(!sheet);
        QCOMPARE(rows().size(), 1);
        QVERIFY(alerts.alerts().isEmpty());
    }

    // Cancel works while the list loads and ends the request: the late answer reaches nothing.
    // A second opening asks the service again.
    void cancelWhileLoadingAndReopen() {
        AlertCapture alerts;
        // A delayed 500 applied once: if Cancel did not end the request, its answer would raise
        // alerts, and the test ends by checking there were none.
        QVERIFY(mService.setOverride(u"GET"_s, u"/api/list-edu"_s, 500, u"late"_s, 800, false, 1));
        QPointer<ChooseEducationWindow> sheet =
            launch<ChooseEducationWindow>(&MainWindow::AddEducation);
        // Cancel is pressed only after the request has reached the service, so it meets a request
        // still waiting for its answer.
        QTRY_COMPARE(mService.requestedPaths(u"/api/list-edu"_s).size(), 1);
        QTest::mouseClick(sheet->PushButton1(), Qt::LeftButton);
        QTRY_VERIFY(!sheet);
        QCOMPARE(rows().size(), 1);

        // The next opening gets the real list (the override applied once) and adds normally;
        // by then the first answer's time has long passed without an alert.
        sheet = launch<ChooseEducationWindow>(&MainWindow::AddEducation);
        waitReady(sheet);
        // A second request proves the list is fetched again, not kept from the first opening.
        QCOMPARE(mService.requestedPaths(u"/api/list-edu"_s).size(), 2);
        QTest::mouseClick(sheet->PushButton1(), Qt::LeftButton);
        QTRY_VERIFY(!sheet);
        QCOMPARE(rows().size(), 1);
        QVERIFY(alerts.alerts().isEmpty());
    }
};

REELMONT_TEST_MAIN(ServiceVideoChoosersTest)
#include "tst_ServiceVideoChoosers.moc"
