/*
 * Drives the premade playlist chooser sheet, opened through the main window's AddCloudPlaylist,
 * against a demo service over HTTPS. The first playlist loads without a click, another popup
 * choice reloads the list, and OK replaces the main playlist. A failed load shows one alert and
 * closes the sheet, an empty answer leaves nothing to choose, and Cancel during a load changes
 * nothing. Each test starts signed in with the two rows in mBefore, and premade fetches a playlist
 * straight from the service so that the sheet's rows can be compared with what was served.
 */
#include "ChooserFixture.h"
#include "choosers/ChoosePlaylistWindow.h"
#include "choosers/ChooserList.h"
#include "choosers/ChooserPreview.h"
#include "support/AlertCapture.h"
#include "support/OpenWindow.h"
#include "support/TestMain.h"
#include "widgets/PictureCanvas.h"
#include "widgets/ProgressWheel.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>

using namespace ChooserFixture;
using namespace Qt::StringLiterals;

// The premade playlist chooser against the stand-in over HTTPS.
class PlaylistChooserTest : public QObject {
    Q_OBJECT
    DemoService mService;
    // Filled by signIn before each test; premade sends it as the bearer token.
    QString mAccess;
    // Two rows of twelve tab-separated cells and no final line end; the failure tests compare
    // PlaylistText with this exact text.
    const QString mBefore = u"0\tfile:///tmp/a.mp4\t\ta.mp4\t100\t\t\t\t\t\t\t\n"
                            "2\tRb2Xk9TfW0c\t\tTooth Fairy Facts & Fun\t100\t\t\t\t\t\t\t"_s;

    // A premade playlist's rows as the stand-in serves them, blank lines dropped.
    QList<QStringList> premade(int id) {
        // Asks the service directly, outside the sheet, for the same playlist the sheet loads.
        const DemoService::Reply reply = mService.request(
            "GET", u"/api/list-playlist/"_s + QString::number(id), {},
            {{"Accept", "application/json"}, {"Authorization", "Bearer " + mAccess.toUtf8()}});
        // Content of the first object in the answer; a differently shaped answer yields an empty
        // string.
        const QString content = QJsonDocument::fromJson(reply.body)
                                    .array()
                                    .first()
                                    .toObject()
                                    .value(u"content"_s)
                                    .toString();
        QList<QStringList> out;
        // Line ends are normalised so that CR LF content splits like LF, and blank lines,
        // including one left by a final line end, are dropped; each row goes through padded so it
        // matches the sheet's form.
        for (const QString& line : Segment::NormalizeLineEnds(content).split(u'\n'))
            if (!line.isEmpty())
                out << padded(line.split(u'\t'));
        return out;
    }
    // Every row of the sheet's model, in order, for comparison with premade.
    static QList<QStringList> listed(ChoosePlaylistWindow* sheet) {
        QList<QStringList> out;
        for (int row = 0; row < sheet->Segments()->RowCount(); ++row)
            out << sheet->Segments()->Row(row);
        return out;
    }
    // OK comes back on once a load has finished; 10 s covers the HTTPS round trips.
    static void waitReady(ChoosePlaylistWindow* sheet) {
        QTRY_VERIFY_WITH_TIMEOUT(sheet->PushButton2()->isEnabled(), 10000);
    }

private slots:
    // Started once for the whole test object; errorString says why if it failed.
    void initTestCase() { QVERIFY2(startService(mService), qPrintable(mService.errorString())); }
    void init() {
        QVERIFY(signIn(mService, &mAccess));
        mainWindow(mService, mBefore);
    }
    // Closes any sheet left by a failed test and waits for its deletion before the next test
    // launches one.
    void cleanup() {
        for (ChooserSheet* sheet : OpenWindow<MainWindow>()->findChildren<ChooserSheet*>())
            sheet->close();
        QTRY_VERIFY(OpenWindow<MainWindow>()->findChildren<ChooserSheet*>().isEmpty());
    }

    // The first playlist arrives without a click; another choice reloads the list; OK replaces
    // the playlist (never appends) with every cell of the premade rows, QR texts included.
    void okReplacesThePlaylist() {
        AlertCapture alerts;
        QPointer<ChoosePlaylistWindow> sheet =
            launch<ChoosePlaylistWindow>(&MainWindow::AddCloudPlaylist);
        QVERIFY(sheet);
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QCOMPARE(sheet->size(), QSize(800, 386));
        QCOMPARE(sheet->findChild<QLabel*>(u"Label1"_s)->text(), u"Select a Premade Playlist:"_s);
        QCOMPARE(sheet->findChild<QLabel*>(u"Label2"_s)->text(), u"Preview:"_s);
        // launch returns before any answer, so everything is off and the wheel turns; OK is
        // already the default button.
        QVERIFY(!sheet->PopupMenu1()->isEnabled());
        QVERIFY(!sheet->Listbox1()->isEnabled());
        QVERIFY(!sheet->PushButton2()->isEnabled());
        QVERIFY(sheet->PushButton2()->isDefault());
        QVERIFY(sheet->ProgressWheel1()->isVisible());

        waitReady(sheet);
        // The list comes first, then playlist 1, the first entry's id, with no click.
        QCOMPARE(mService.requestedPaths(u"/api/list-"_s),
                 (QStringList{u"/api/list-playlist"_s, u"/api/list-playlist/1"_s}));
        QCOMPARE(sheet->PopupMenu1()->count(), 4);
        QCOMPARE(sheet->PopupMenu1()->currentIndex(), 0);
        QCOMPARE(sheet->PopupMenu1()->itemText(1), u"Kids & Family Favourites"_s);
        QVERIFY(!sheet->ProgressWheel1()->isVisible());
        // The sheet shows exactly the served rows, blank lines dropped.
        QCOMPARE(listed(sheet), premade(1));
        QCOMPARE(sheet->Listbox1()->SelectedRow(), 0);
        // Only the Title column of the full row is visible.
        for (int column = 0; column < Segment::ColumnCount; ++column)
            QCOMPARE(sheet->Listbox1()->isColumnHidden(column), column != Segment::Title);
        QVERIFY(sheet->PreviewBox()->PlayButtonImage()->isVisible());

        // A click on empty space below the rows keeps the selection.
        QWidget* viewport = sheet->Listbox1()->viewport();
        // A click on empty space below the rows keeps the selection, and a Ctrl-click on the
        // selected row does not toggle it off.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(20, viewport->height() - 5));
        QCOMPARE(sheet->Listbox1()->SelectedRow(), 0);
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier,
                          sheet->Listbox1()->visualRect(sheet->Segments()->index(0, 3)).center());
        QCOMPARE(sheet->Listbox1()->SelectedRow(), 0);

        // "Holiday Season" comes with CR LF line ends and a final line end.
        sheet->PopupMenu1()->setCurrentIndex(2);
        // The reload turns the controls off and clears the rows before its answer arrives.
        QVERIFY(!sheet->PushButton2()->isEnabled());
        QVERIFY(!sheet->PopupMenu1()->isEnabled());
        QCOMPARE(sheet->Segments()->RowCount(), 0);
        waitReady(sheet);
        QCOMPARE(mService.requestedPaths(u"/api/list-playlist/"_s).last(),
                 u"/api/list-playlist/3"_s);
        const QList<QStringList> holiday = premade(3);
        // Five rows once the CR LF ends and the final line end are handled.
        QCOMPARE(holiday.size(), 5);
        QCOMPARE(listed(sheet), holiday);

        QTest::mouseClick(sheet->PushButton2(), Qt::LeftButton);
        QTRY_VERIFY(!sheet);
        // The result equals the premade rows alone: the two rows from mBefore are gone.
        QCOMPARE(rows(), holiday);
        // QR text and QR type cells come across as served.
        QCOMPARE(rows().last().at(Segment::QRText),
                 u"https://www.harbourview-dental.example/refer"_s);
        QCOMPARE(rows().last().at(Segment::QRType), u"1"_s);
        QVERIFY(alerts.alerts().isEmpty());
    }

    void failuresAlertAndClose_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("drop");
        // An empty alert means a dropped connection, where a transport error text is expected in
        // place of a fixed one.
        QTest::addColumn<QString>("alert"); // empty: a reason text
        const QString list = ChoosePlaylistWindow::ListAlert();
        const QString one = ChoosePlaylistWindow::PlaylistAlert();
        QTest::newRow("list 401, no body shown")
            << u"/api/list-playlist"_s << 401 << u"{\"message\":\"Unauthenticated.\"}"_s << false
            << list;
        QTest::newRow("list invalid JSON")
            << u"/api/list-playlist"_s << 200 << u"[{"_s << false << list;
        // An entry without an id rejects the whole list.
        QTest::newRow("list id missing")
            << u"/api/list-playlist"_s << 200 << u"[{\"name\":\"A\"}]"_s << false << list;
        QTest::newRow("list dropped")
            << u"/api/list-playlist"_s << -1 << QString() << true << QString();
        QTest::newRow("playlist 500")
            << u"/api/list-playlist/1"_s << 500 << u"oops"_s << false << one;
        QTest::newRow("playlist invalid JSON")
            << u"/api/list-playlist/1"_s << 200 << u"content"_s << false << one;
        // Content that is not text counts as a failed playlist load.
        QTest::newRow("playlist content not text")
            << u"/api/list-playlist/1"_s << 200 << u"[{\"content\":[1]}]"_s << false << one;
        QTest::newRow("playlist dropped")
            << u"/api/list-playlist/1"_s << -1 << QString() << true << QString();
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
        QPointer<ChoosePlaylistWindow> sheet =
            launch<ChoosePlaylistWindow>(&MainWindow::AddCloudPlaylist);
        QTRY_VERIFY_WITH_TIMEOUT(!sheet, 10000);
        QCOMPARE(alerts.alerts().size(), 1);
        if (alert.isEmpty()) {
            QVERIFY(!alerts.alerts().first().isEmpty());
            QVERIFY(!alerts.alerts().first().startsWith(u"Could not get list"_s));
        } else {
            QCOMPARE(alerts.alerts().first(), alert);
        }
        // A failure leaves the playlist as it was, down to its exact text.
        QCOMPARE(rows().size(), 2);
        QCOMPARE(OpenWindow<MainWindow>()->Document()->PlaylistText(), mBefore);
    }

    // Empty answers leave nothing to load: OK stays off and the playlist is kept.
    void emptyAnswers() {
        AlertCapture alerts;
        // Content made of a single CR LF gives no rows once blank lines are dropped.
        QVERIFY(mService.setOverride(u"GET"_s, u"/api/list-playlist/1"_s, 200,
                                     u"[{\"content\":\"\\r\\n\"}]"_s));
        QPointer<ChoosePlaylistWindow> sheet =
            launch<ChoosePlaylistWindow>(&MainWindow::AddCloudPlaylist);
        // The list turns on when the load finishes, even with nothing in it.
        QTRY_VERIFY_WITH_TIMEOUT(sheet->Listbox1()->isEnabled(), 10000);
        QCOMPARE(sheet->Segments()->RowCount(), 0);
        QVERIFY(!sheet->PushButton2()->isEnabled());
        QVERIFY(!sheet->PreviewBox()->Selected());
        // Return does nothing while the default OK is off, so the sheet stays open and must be
        // closed by hand.
        QTest::keyClick(sheet, Qt::Key_Return);
        QVERIFY(sheet);
        sheet->close();
        QTRY_VERIFY(!sheet);

        // An empty list of playlists: no entries, OK stays off, and the wheel stops.
        QVERIFY(mService.setOverride(u"GET"_s, u"/api/list-playlist"_s, 200, u"[]"_s));
        sheet = launch<ChoosePlaylistWindow>(&MainWindow::AddCloudPlaylist);
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->ProgressWheel1()->isVisible(), 10000);
        QCOMPARE(sheet->PopupMenu1()->count(), 0);
        QVERIFY(!sheet->PushButton2()->isEnabled());
        QCOMPARE(OpenWindow<MainWindow>()->Document()->PlaylistText(), mBefore);
        // Empty answers are not failures: no alert is shown.
        QVERIFY(alerts.alerts().isEmpty());
    }

    // Cancel while a playlist loads: closed, its request ended, nothing changed.
    void cancelWhileLoading() {
        AlertCapture alerts;
        // Playlist 1 stays pending for 5000 ms and then has its connection dropped.
        QVERIFY(mService.setOverride(u"GET"_s, u"/api/list-playlist/1"_s, -1, {}, 5000));
        QPointer<ChoosePlaylistWindow> sheet =
            launch<ChoosePlaylistWindow>(&MainWindow::AddCloudPlaylist);
        // Four entries means the list has loaded; the wheel still turns for the pending playlist.
        QTRY_COMPARE_WITH_TIMEOUT(sheet->PopupMenu1()->count(), 4, 10000);
        QVERIFY(sheet->ProgressWheel1()->isVisible());
        QTest::mouseClick(sheet->PushButton1(), Qt::LeftButton);
        QTRY_VERIFY(!sheet);
        QCOMPARE(OpenWindow<MainWindow>()->Document()->PlaylistText(), mBefore);
        // No alert even though the pending request ends in a dropped connection.
        QVERIFY(alerts.alerts().isEmpty());
    }
};

REELMONT_TEST_MAIN(PlaylistChooserTest)
#include "tst_PlaylistChooser.moc"
