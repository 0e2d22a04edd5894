/*
 * Exercises the cloud playlist manager window against the fixture's web service. It covers the
 * requests made on open, the two tables it fills, Load, Update, New, Rename and Delete, its layout
 * on resize, and how each failure ends. Each test opens a Manager through Fixture f, which holds
 * the window pointer and finds its controls. Results are checked in f's request log and stored
 * playlists, in the main playlist the manager writes into, and in the alerts. Alerts are captured
 * as text, or under RealAlerts shown as real message boxes that the test answers. Most actions are
 * refused while a request is in flight.
 */
#include "CloudFixture.h"
#include "support/OpenWindow.h"
#include "support/TestMain.h"

#include "choosers/NewPlaylist.h"
#include "choosers/RenamePlaylist.h"

#include <QHeaderView>
#include <QMenu>

using namespace CloudFixture;

// The cloud playlist manager against the stand-in: what it asks for, what it shows, what it
// writes into the main playlist, and every failure.
class TestCloudPlaylistManager : public QObject {
    Q_OBJECT
    Fixture f;
    // Set by the timer in contextMenuOnlyWithASelection when a popup turns up; it is a member so
    // the lambda can reach it through this.
    bool mMenuShown = false;

    // Opens the manager and waits until the first practice's playlists are listed.
    Manager openReady(const QString& playlist = twoRows()) {
        Manager m(f.openManager(playlist));
        if (!m.w)
            return m;
        // Also stops waiting when the window closes, because a failure can close it. The warning
        // then lists the captured alerts to show why.
        if (!QTest::qWaitFor([&] { return m.ready() || !m.w; }, 10000) || !m.w)
            qWarning("the manager did not become ready: %s",
                     qPrintable(f.alertTexts().join(QStringLiteral(" | "))));
        return m;
    }

private slots:
    void initTestCase() { QVERIFY2(f.start(), qPrintable(f.service.errorString())); }
    void init() { QVERIFY(f.begin()); }
    void cleanup() { f.end(); }

    void opensAndListsTheFirstPractice() {
        Manager m = openReady();
        QVERIFY(m.w);
        QCOMPARE(m.w->windowTitle(), QStringLiteral("Manage Cloud Playlists"));
        QCOMPARE(m.w->windowModality(), Qt::ApplicationModal);
        QCOMPARE(m.w->minimumSize(), QSize(800, 386));
        // Delete-on-close lets the tests see a close as m.w turning null.
        QVERIFY(m.w->testAttribute(Qt::WA_DeleteOnClose));

        // The practices of user 17, then the first practice's playlists, without a click.
        QCOMPARE(f.service.requestedPaths(QStringLiteral("/api/user-playlist")),
                 QStringList({QStringLiteral("/api/user-playlist/practices/17"),
                              QStringLiteral("/api/user-playlist/practice/101")}));
        const QJsonObject first =
            f.logged(QStringLiteral("GET"), QStringLiteral("/api/user-playlist"))[0]
                .toObject()
                .value(QStringLiteral("headers"))
                .toObject();
        QCOMPARE(first.value(QStringLiteral("Accept")).toString(),
                 QStringLiteral("application/json"));
        // Every request carries the fixture's token as a bearer token.
        QCOMPARE(first.value(QStringLiteral("Authorization")).toString(),
                 QStringLiteral("Bearer ") + f.token);

        // Three practices fill the popup; index 0 is chosen, and its id, 101, stays a number.
        QCOMPARE(m.popup()->count(), 3);
        QCOMPARE(m.popup()->itemText(1), QStringLiteral("Harbourview Kids & Teens"));
        QCOMPARE(m.w->SelectedPracticeId(), QJsonValue(101));
        QCOMPARE(m.popup()->currentIndex(), 0);

        QHeaderView* header = m.list()->horizontalHeader();
        const QStringList headers = {QStringLiteral("ID"), QStringLiteral("Name"),
                                     QStringLiteral("Content"), QStringLiteral("Last Modified")};
        for (int c = 0; c < 4; ++c)
            QCOMPARE(m.list()->model()->headerData(c, Qt::Horizontal).toString(), headers[c]);
        // The ID and Content columns are hidden but kept, so the code can still read them.
        QVERIFY(m.list()->isColumnHidden(0) && m.list()->isColumnHidden(2));
        QVERIFY(!m.list()->isColumnHidden(1) && !m.list()->isColumnHidden(3));
        // Name and Last Modified share the width evenly, within one pixel of rounding.
        QVERIFY(qAbs(header->sectionSize(1) - header->sectionSize(3)) <= 1);
        QVERIFY(header->sectionSize(1) > 150);

        QCOMPARE(m.names(), QStringList({QStringLiteral("Waiting Room - Weekdays"),
                                         QStringLiteral("Saturday Clinic")}));
        QCOMPARE(m.cell(0, 0), QStringLiteral("5001"));
        QCOMPARE(m.cell(0, 3), QStringLiteral("2026-11-30")); // of "2026-11-30T16:42:05.000000Z"

        // The first playlist is selected and its titles show on the right, in column 3 only.
        QCOMPARE(m.selectedRow(), 0);
        QCOMPARE(m.titles(), QStringList({QStringLiteral("Brushing & Flossing Basics"),
                                          QStringLiteral("Free Guest Wi-Fi in Our Lounge"),
                                          QStringLiteral("What Happens During a Root Canal"),
                                          QStringLiteral("Same-Day Implant Consultations")}));
        // In the contents table only the Title column shows.
        for (int c = 0; c < Segment::ColumnCount; ++c)
            QCOMPARE(m.contents()->isColumnHidden(c), c != Segment::Title);
        QVERIFY(m.contents()->horizontalHeader()->isHidden());
        QVERIFY(m.load()->isEnabled() && m.update()->isEnabled() && m.create()->isEnabled());
        // Load is the default button, so Return loads the selected playlist.
        QVERIFY(m.load()->isDefault());
        QVERIFY(m.done()->isEnabled());
    }

    void crlfContentShowsTheSameRows() {
        Manager m = openReady();
        // "Saturday Clinic" is stored with CR LF line ends.
        m.select(1);
        QCOMPARE(m.titles(), QStringList({QStringLiteral("Happy Holidays from Our Team"),
                                          QStringLiteral("Wisdom Teeth Removal"),
                                          QStringLiteral("Tooth Fairy Facts & Fun")}));
        // The Content cell holds LF only, with no CR: two LFs for three rows.
        QVERIFY(!m.cell(1, 2).contains(QLatin1Char('\r')));
        QCOMPARE(m.cell(1, 2).count(QLatin1Char('\n')), 2);
        const QAbstractItemModel* rows = m.contents()->model();
        for (int r = 0; r < rows->rowCount(); ++r)
            for (int c = 0; c < Segment::ColumnCount; ++c)
                QVERIFY(!rows->index(r, c).data().toString().contains(QLatin1Char('\r')));
        // The Source cell reads back without a CR, so the conversion covers every cell, not just
        // the last one on a line.
        QCOMPARE(rows->index(2, Segment::Source).data().toString(), QStringLiteral("Rb2Xk9TfW0c"));
    }

    void loadReplacesTheMainPlaylist() {
        // A content with CR LF line ends, a final line end and a blank line; dates of any length.
        const QString content = QStringLiteral(
            "1\twisdom-teeth-removal\t\tWisdom Teeth Removal\t100\t\t\t\t\t\t\t\r\n\r\n"
            "2\tRb2Xk9TfW0c\t\tTooth Fairy Facts & Fun\t90\t\t\t\t\t\t\t\r\n");
        QJsonArray answer;
        answer.append(QJsonObject{{QStringLiteral("id"), 77},
                                  {QStringLiteral("name"), QStringLiteral("Short &amp; Sweet")},
                                  {QStringLiteral("content"), content},
                                  {QStringLiteral("updated_at"), QStringLiteral("2026")}});
        QVERIFY(f.service.setOverride(QStringLiteral("GET"),
                                      QStringLiteral("/api/user-playlist/practice/101"), 200,
                                      QString::fromUtf8(QJsonDocument(answer).toJson())));
        Manager m = openReady();
        QCOMPARE(m.names(), QStringList(QStringLiteral("Short &amp; Sweet"))); // no fix-up here
        QCOMPARE(m.cell(0, 3), QStringLiteral("2026"));
        // The rows are counted after splitting on line ends, so blank lines still take a row.
        QCOMPARE(m.contents()->model()->rowCount(), 4); // the blank and the last line as rows

        QTest::mouseClick(m.load(), Qt::LeftButton);
        QTRY_VERIFY(!m.w);
        PlaylistModel* main = f.mainList()->Playlist();
        // Load skips blank lines, so the main playlist gets only the two video rows.
        QCOMPARE(main->RowCount(), 2);
        QCOMPARE(main->Row(0).mid(0, 5), QStringList({QStringLiteral("1"),
                                                      QStringLiteral("wisdom-teeth-removal"),
                                                      {},
                                                      QStringLiteral("Wisdom Teeth Removal"),
                                                      QStringLiteral("100")}));
        QCOMPARE(main->Cell(1, Segment::Title), QStringLiteral("Tooth Fairy Facts & Fun"));
        QCOMPARE(main->Cell(1, Segment::Volume), QStringLiteral("90"));
        // Load only changes the main playlist and writes nothing to the service.
        QVERIFY(f.logged(QStringLiteral("PUT"), QStringLiteral("/")).isEmpty());
    }

    void emptyMainPlaylist() {
        Manager m(f.openManager(QString()));
        QVERIFY(m.w);
        // While the practices load: New and Update stay disabled for an empty playlist.
        QVERIFY(!m.update()->isEnabled() && !m.create()->isEnabled());
        // Until the list is ready, the popup, the list and Load are disabled and the wheel shows.
        QVERIFY(!m.popup()->isEnabled() && !m.list()->isEnabled() && !m.load()->isEnabled());
        QVERIFY(!m.wheel()->isHidden());
        QTRY_VERIFY(m.ready());

        // A selection enables Update, which still sends nothing; New opens nothing.
        QVERIFY(m.update()->isEnabled());
        QVERIFY(!m.create()->isEnabled());
        m.update()->click();
        m.create()->click();
        QVERIFY(m.ready());
        // Neither click opened a dialog or a question.
        QCOMPARE(m.w->findChildren<QDialog*>().size(), 0);
        QVERIFY(f.logged(QStringLiteral("PUT"), QStringLiteral("/")).isEmpty());

        // Load still works.
        m.load()->click();
        QTRY_VERIFY(!m.w);
        // Load fills the empty main playlist with the first cloud playlist's four rows.
        QCOMPARE(f.mainList()->RowCount(), 4);
        QCOMPARE(f.mainList()->Playlist()->Cell(3, Segment::QRText),
                 QStringLiteral("https://www.harbourview-dental.example/implants"));
    }

    void practiceWithoutPlaylists() {
        Manager m = openReady();
        m.popup()->setCurrentIndex(2); // "Harbourview Oral Surgery"
        // Choosing a practice starts its list request at once.
        QVERIFY(m.loading());
        QTRY_VERIFY(m.ready());
        // The request uses the third practice's id, 103.
        QCOMPARE(f.service.requestedPaths(QStringLiteral("/api/user-playlist/practice/")).last(),
                 QStringLiteral("/api/user-playlist/practice/103"));
        QCOMPARE(m.rows(), 0);
        // With no rows there is no selection, so Load and Update are off. New stays on, since a
        // playlist can still be made in this practice.
        QVERIFY(!m.load()->isEnabled() && !m.update()->isEnabled());
        QCOMPARE(m.contents()->model()->rowCount(), 0);
        QVERIFY(m.create()->isEnabled());

        // Load on an empty contents list closes without changing the playlist.
        m.w->findChild<QPushButton*>(QStringLiteral("PushButton2"))->setEnabled(true);
        m.load()->click();
        QTRY_VERIFY(!m.w);
        QCOMPARE(f.mainList()->PlaylistText(), twoRows());
    }

    void contextMenuOnlyWithASelection() {
        Manager m = openReady();
        // The menu is built but not shown; the scoped pointer deletes it.
        QScopedPointer<QMenu> menu(m.w->ConstructContextualMenu(m.w));
        QVERIFY(menu);
        QStringList items;
        for (QAction* a : menu->actions())
            items << a->text();
        QCOMPARE(items, QStringList({QStringLiteral("Rename..."), QStringLiteral("Delete")}));

        // A click on the empty space below the rows clears the selection: no menu then.
        m.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m.w));
        // A point five pixels above the viewport's bottom lies below both rows.
        const QPoint below(20, m.list()->viewport()->height() - 5);
        QVERIFY(!m.list()->indexAt(below).isValid());
        QTest::mouseClick(m.list()->viewport(), Qt::RightButton, {}, below);
        // The right click on empty space clears the selection, which also disables the buttons and
        // empties the contents.
        QCOMPARE(m.selectedRow(), -1);
        QVERIFY(!m.load()->isEnabled() && !m.update()->isEnabled());
        QCOMPARE(m.contents()->model()->rowCount(), 0);
        QVERIFY(m.w->ConstructContextualMenu(m.w) == nullptr);
        // Were a menu shown, it would wait for a choice: close it and note it.
        mMenuShown = false;
        // The timer fires once the event loop runs. If the signal had opened a menu that waits for
        // a choice, the timer would find it as the active popup and close it, so the test cannot
        // hang.
        QTimer::singleShot(0, this, [this] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                mMenuShown = true;
                popup->close();
            }
        });
        emit m.list()->customContextMenuRequested(below);
        QVERIFY(!mMenuShown);
        // Delete with no selection sends nothing.
        m.w->ContextualMenuAction(QStringLiteral("Delete"));
        QVERIFY(f.logged(QStringLiteral("DELETE"), QStringLiteral("/")).isEmpty());
    }

    void deleteAtOnceThenReload() {
        Manager m = openReady();
        m.w->ContextualMenuAction(QStringLiteral("Delete"));
        // Sent at once, no question asked; the list empties while it waits.
        QVERIFY(f.alertTexts().isEmpty());
        QVERIFY(m.loading());
        QCOMPARE(m.selectedRow(), -1);
        QTRY_VERIFY(m.ready());
        // One DELETE, for row 0's id, 5001.
        QCOMPARE(f.logged(QStringLiteral("DELETE"), QStringLiteral("/")).size(), 1);
        QCOMPARE(f.logged(QStringLiteral("DELETE"), QStringLiteral("/"))[0]
                     .toObject()
                     .value(QStringLiteral("path"))
                     .toString(),
                 QStringLiteral("/api/user-playlist/5001"));
        QCOMPARE(m.names(), QStringList(QStringLiteral("Saturday Clinic")));
        QVERIFY(f.storedById(101, 5001).isEmpty());
        // The store keeps only the other playlist.
        QCOMPARE(f.stored(101).size(), 1);
        QVERIFY(f.alertTexts().isEmpty());
    }

    void updateOverwritesTheContent() {
        Manager m = openReady();
        m.select(1);
        // Row 1 is id 5002.
        m.update()->click();
        QVERIFY(m.loading());
        QTRY_VERIFY(m.ready());
        const QJsonArray puts = f.logged(QStringLiteral("PUT"), QStringLiteral("/"));
        QCOMPARE(puts.size(), 1);
        const QJsonObject put = puts[0].toObject();
        QCOMPARE(put.value(QStringLiteral("path")).toString(),
                 QStringLiteral("/api/user-playlist/5002"));
        QCOMPARE(put.value(QStringLiteral("headers"))
                     .toObject()
                     .value(QStringLiteral("Content-Type"))
                     .toString(),
                 QStringLiteral("application/json"));
        const QString body = put.value(QStringLiteral("body")).toString();
        // The body is compact JSON holding only content, which is the main playlist text.
        QCOMPARE(body, QString::fromUtf8(
                           QJsonDocument(QJsonObject{{QStringLiteral("content"), twoRows()}})
                               .toJson(QJsonDocument::Compact)));
        QCOMPARE(f.storedById(101, 5002).value(QStringLiteral("content")).toString(), twoRows());
        // Reloaded: the first row is selected again and shows its own titles.
        QCOMPARE(m.rows(), 2);
        // After the reload, row 0 is selected again rather than the row that was updated.
        QCOMPARE(m.selectedRow(), 0);
    }

    // Local movie files cannot play elsewhere: Update asks first, and Cancel sends nothing.
    void updateWithLocalFilesAsksFirst() {
        // The extra first row begins with a "0" cell, which HoldsLocalFiles counts as local.
        const QString playlist = "0\tfile:///home/office/Smile.mp4\t\tSmile\t100\n" + twoRows();
        // While real is alive, alerts are real message boxes, which press answers by the text of
        // their buttons.
        RealAlerts real;
        Manager m = openReady(playlist);
        m.select(1);
        const QString question = "This playlist holds movie files from this computer.";
        m.update()->click();
        // Cancel ends the update with no PUT.
        QVERIFY(RealAlerts::press(RealAlerts::waitFor(question), "Cancel"));
        QTRY_VERIFY(RealAlerts::open().isEmpty());
        QVERIFY(m.ready());
        QCOMPARE(f.logged("PUT", "/").size(), 0);

        m.update()->click();
        // The Update button goes ahead, and the whole main playlist is sent, local row included.
        QVERIFY(RealAlerts::press(RealAlerts::waitFor(question), "Update"));
        QTRY_VERIFY(m.ready());
        QTRY_COMPARE(f.logged("PUT", "/").size(), 1);
        QCOMPARE(f.storedById(101, 5002).value("content").toString(), f.mainList()->PlaylistText());
        QVERIFY(f.mainList()->PlaylistText().startsWith("0\tfile:///home/office/Smile.mp4"));
    }

    void grows() {
        Manager m = openReady();
        auto now = [&](const char* name) {
            return m.w->findChild<QWidget*>(QLatin1String(name))->geometry();
        };
        const QList<const char*> names = {
            "Label1",   "PopupMenu1",  "ProgressWheel1", "Listbox1",    "Label2",
            "Listbox2", "PushButton1", "PushButton2",    "PushButton3", "PushButton4"};
        QMap<QByteArray, QRect> before;
        for (const char* name : names)
            before[name] = now(name);
        // The sizes at the minimum window size, 800×386.
        QCOMPARE(before["Listbox1"].size(), QSize(443, 248));
        QCOMPARE(before["Listbox2"].size(), QSize(273, 250));
        QCOMPARE(before["PopupMenu1"].width(), 325);
        // From left to right the buttons are 1, 3, 4 and 2.
        QVERIFY(before["PushButton1"].right() < before["PushButton3"].left());
        QVERIFY(before["PushButton3"].right() < before["PushButton4"].left());
        QVERIFY(before["PushButton4"].right() < before["PushButton2"].left());
        QVERIFY(before["Listbox1"].right() < before["Listbox2"].left());
        QVERIFY(before["Listbox1"].bottom() < before["PushButton1"].top());
        for (const char* name : names)
            QVERIFY(QRect(0, 0, 800, 386).contains(before[name]));

        // Growing the window by 200×114 gives all of the extra width and height to the left list.
        // The right list moves right and grows only in height. Buttons 2 to 4 follow the
        // bottom-right corner.
        m.w->resize(1000, 500);
        QCOMPARE(now("Listbox1"), before["Listbox1"].adjusted(0, 0, 200, 114));
        QCOMPARE(now("Listbox2"), before["Listbox2"].translated(200, 0).adjusted(0, 0, 0, 114));
        for (const char* name : {"PushButton2", "PushButton3", "PushButton4"})
            QCOMPARE(now(name), before[name].translated(200, 114));
        // Button 1 keeps its left edge but moves down, staying below the list.
        QCOMPARE(now("PushButton1").left(), before["PushButton1"].left());
        QVERIFY(now("PushButton1").top() > now("Listbox1").bottom());
        // The popup does not move, and Label2 moves right only.
        QCOMPARE(now("PopupMenu1"), before["PopupMenu1"]);
        QCOMPARE(now("Label2"), before["Label2"].translated(200, 0));
    }

    void listFailures_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<QString>("after"); // closed, loading or empty
        const QString practices = QStringLiteral("/api/user-playlist/practices/17");
        const QString playlists = QStringLiteral("/api/user-playlist/practice/101");
        // A failed practices list closes the manager.
        QTest::newRow("practices 500") << practices << 500 << "[]" << kPractices << "closed";
        QTest::newRow("practices invalid") << practices << 200 << "[{" << kPractices << "closed";
        QTest::newRow("practices not a list")
            << practices << 200 << "{\"a\":1}" << kPractices << "closed";
        // A failing HTTP status for the playlists leaves the window loading until Done. A 200 that
        // cannot be read leaves it ready with an empty list.
        QTest::newRow("playlists 500") << playlists << 500 << "[]" << kPlaylists << "loading";
        QTest::newRow("playlists 404") << playlists << 404 << "{}" << kPlaylists << "loading";
        QTest::newRow("playlists invalid") << playlists << 200 << "<html>" << kPlaylists << "empty";
        QTest::newRow("playlists id not a number")
            << playlists << 200
            << "[{\"id\":\"x\",\"name\":\"n\",\"content\":\"\",\"updated_at\":\"2026-01-01\"}]"
            << kPlaylists << "empty";
    }
    void listFailures() {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, alert);
        QFETCH(QString, after);
        QVERIFY(f.service.setOverride(QStringLiteral("GET"), path, status, body));
        Manager m(f.openManager());
        // Exactly one alert, with the text for that list.
        QTRY_COMPARE(f.alertTexts(), QStringList(alert));
        if (after == QLatin1String("closed")) {
            QTRY_VERIFY(!m.w);
            return;
        }
        if (after == QLatin1String("loading")) {
            QVERIFY(m.loading());
            // Done stays usable while loading, so the user can leave.
            QVERIFY(m.done()->isEnabled());
            m.done()->click();
            QTRY_VERIFY(!m.w);
            return;
        }
        QVERIFY(m.ready());
        QCOMPARE(m.rows(), 0);
        QVERIFY(!m.load()->isEnabled() && !m.update()->isEnabled());
        // The practice popup works again.
        m.popup()->setCurrentIndex(1);
        QTRY_VERIFY(m.ready());
        QCOMPARE(m.names(), QStringList(QStringLiteral("Kids Corner")));
    }

    void writeFailures() {
        // Update: the alert, then the window stays loading.
        Manager m = openReady();
        QVERIFY(f.service.setOverride(QStringLiteral("PUT"), QStringLiteral("/api/user-playlist/*"),
                                      500, QStringLiteral("{}")));
        m.update()->click();
        // One alert, then the window keeps loading.
        QTRY_COMPARE(f.alertTexts(), QStringList(kUpdate));
        QVERIFY(m.loading());
        // Still one list request, so the failed update did not reload the list.
        QCOMPARE(f.listRequests(), 1);
        QCOMPARE(f.storedById(101, 5001).value(QStringLiteral("name")).toString(),
                 QStringLiteral("Waiting Room - Weekdays"));
        m.done()->click();
        QTRY_VERIFY(!m.w);

        // Delete: two alerts (the second with status, address and body), then a reload.
        MessageBox::ClearCaptured();
        QVERIFY(f.service.setOverride(QStringLiteral("DELETE"),
                                      QStringLiteral("/api/user-playlist/*"), 409,
                                      QStringLiteral("Playlist is in use")));
        Manager d = openReady();
        d.select(1);
        d.w->ContextualMenuAction(QStringLiteral("Delete"));
        // Two alerts: kDelete, then the status, the full URL built from f.service.host() and the
        // body, joined by " :: ".
        QTRY_COMPARE(f.alertTexts().size(), 2);
        QCOMPARE(f.alertTexts()[0], kDelete);
        QCOMPARE(f.alertTexts()[1],
                 QStringLiteral("409 :: https://") + f.service.host() +
                     QStringLiteral("/api/user-playlist/5002 :: Playlist is in use"));
        QTRY_VERIFY(d.ready());
        QCOMPARE(d.names().size(), 2);
        // Three list requests: one for each open and one for the reload after the failed delete.
        QCOMPARE(f.listRequests(), 3);
    }

    void connectionFailures_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("practices") << "GET"
                                   << "/api/user-playlist/practices/17";
        QTest::newRow("playlists") << "GET"
                                   << "/api/user-playlist/practice/101";
        QTest::newRow("update") << "PUT"
                                << "/api/user-playlist/5001";
        QTest::newRow("delete") << "DELETE"
                                << "/api/user-playlist/5001";
    }
    void connectionFailures() {
        QFETCH(QString, method);
        QFETCH(QString, path);
        // List failures are set up before the open. Write failures are set up after openReady, so
        // the list loads normally first.
        const bool listing = method == QLatin1String("GET");
        if (listing)
            QVERIFY(f.service.setOverride(method, path, -1, {}, 0, true));
        Manager m = listing ? Manager(f.openManager()) : openReady();
        if (!listing) {
            QVERIFY(f.service.setOverride(method, path, -1, {}, 0, true));
            if (method == QLatin1String("PUT"))
                m.update()->click();
            else
                m.w->ContextualMenuAction(QStringLiteral("Delete"));
        }
        QTRY_COMPARE(f.alertTexts().size(), 1);
        QVERIFY(!f.alertTexts()[0].isEmpty());
        // The alert carries the network's reason, not a "Could not" text, and each of these
        // failures closes the manager.
        QVERIFY(!f.alertTexts()[0].startsWith(QStringLiteral("Could not")));
        QTRY_VERIFY(!m.w);
    }

    void timeOutClosesWithAReadableReason() {
        // Delays the playlists answer by 3000 ms.
        QVERIFY(f.service.setOverride(QStringLiteral("GET"),
                                      QStringLiteral("/api/user-playlist/practice/101"), -1, {},
                                      3000));
        Manager m(f.openManager());
        // A 300 ms timeout on the GetPlaylists connection makes the request end well before the
        // delayed answer arrives.
        m.connection("GetPlaylists")->SetTimeout(300);
        QCOMPARE(m.connection("GetPlaylists")->Timeout(), 300);
        // The timeout is shown as readable words.
        QTRY_COMPARE(f.alertTexts(), QStringList(QStringLiteral("Connection timed out")));
        QTRY_VERIFY(!m.w);
    }

    void closingEndsTheRequests() {
        // A 500 held back by 800 ms keeps the list request in flight.
        QVERIFY(f.service.setOverride(QStringLiteral("GET"),
                                      QStringLiteral("/api/user-playlist/practice/101"), 500,
                                      QStringLiteral("[]"), 800));
        Manager m(f.openManager());
        QTRY_COMPARE(f.listRequests(), 1);
        QVERIFY(m.connection("GetPlaylists")->IsBusy());
        // Done while the request is still busy.
        m.done()->click();
        QTRY_VERIFY(!m.w);
        // The late answer reaches nobody: no alert within twice the delay.
        bool shown = false;
        const QMetaObject::Connection watch =
            MessageBox::OnShown(this, [&shown](const QString&) { shown = true; });
        // The watch sets shown if an alert is reported during the 1600 ms wait.
        QVERIFY(!QTest::qWaitFor([&shown] { return shown; }, 1600));
        disconnect(watch);
        QVERIFY(f.alertTexts().isEmpty());
    }

    // Real alerts, answered with the pointer, in the orders in which a failure's alert used to
    // open over another alert of the manager or its dialog. The program lives on, the failure
    // closes the manager as a connection failure does, and no alert is left behind.
    void slowListThenRefusedSaveThenFailingList() {
        RealAlerts real;
        // A 1500 ms delay keeps the first list request in flight.
        QVERIFY(f.service.setOverride(QStringLiteral("GET"),
                                      QStringLiteral("/api/user-playlist/practice/101"), -1, {},
                                      1500, false, 1));
        Manager m(f.openManager());
        QTRY_COMPARE(f.listRequests(), 1);
        // New waits for the list: one request at a time.
        QVERIFY(!m.create()->isEnabled());
        m.create()->click();
        QVERIFY(!m.w->findChild<NewPlaylist*>());
        QTRY_VERIFY_WITH_TIMEOUT(m.ready(), 10000);

        QVERIFY(f.service.setOverride(QStringLiteral("POST"), QStringLiteral("/api/user-playlist"),
                                      422, QStringLiteral("{}")));
        m.create()->click();
        QPointer<NewPlaylist> n = m.w->findChild<NewPlaylist*>();
        QVERIFY(n);
        QTest::keyClicks(n->findChild<QLineEdit*>(QStringLiteral("TextField1")),
                         QStringLiteral("Lobby"));
        n->findChild<QPushButton*>(QStringLiteral("PushButton4"))->click();
        QPointer<QMessageBox> saveAlert = RealAlerts::waitFor(kSave);
        QVERIFY(saveAlert);
        // The save alert is window-modal over the dialog, not over the whole program.
        QCOMPARE(saveAlert->windowModality(), Qt::WindowModal);
        QCOMPARE(saveAlert->parentWidget(), n.data());

        // The list fails while that alert is open; its alert opens on top.
        QVERIFY(f.service.setOverride(QStringLiteral("GET"),
                                      QStringLiteral("/api/user-playlist/practice/101"), -1, {}, 0,
                                      true));
        // Asks for the list again, and this request is now dropped.
        m.w->UpdatePlaylists();
        QTRY_COMPARE(RealAlerts::open().size(), 2);
        // The list failure's alert opens over the save alert.
        QVERIFY(RealAlerts::top() != saveAlert);
        QVERIFY(RealAlerts::press(RealAlerts::top()));
        // Answering it closes the manager, which takes the dialog and the save alert under it.
        QTRY_VERIFY(!m.w);
        QVERIFY(!n && !saveAlert);
        QTRY_COMPARE(MessageBox::OpenCount(), 0);
        // The main window is still open.
        QVERIFY(OpenWindow<MainWindow>());
        QCOMPARE(f.mainList()->PlaylistText(), twoRows());
    }

    void updateThenNewWhileThePutIsPending() {
        RealAlerts real;
        Manager m = openReady();
        // The PUT is dropped after 800 ms, so it stays pending while New is tried.
        QVERIFY(f.service.setOverride(QStringLiteral("PUT"), QStringLiteral("/api/user-playlist/*"),
                                      -1, {}, 800, true));
        m.update()->click();
        QVERIFY(m.loading());
        QVERIFY(!m.create()->isEnabled());
        m.create()->click();
        QVERIFY(!m.w->findChild<NewPlaylist*>());
        QTRY_COMPARE_WITH_TIMEOUT(RealAlerts::open().size(), 1, 10000);
        QMessageBox* failure = RealAlerts::open().first();
        // The failure alert belongs to the manager window and is modal to it.
        QCOMPARE(failure->parentWidget(), m.w.data());
        QCOMPARE(failure->windowModality(), Qt::WindowModal);
        QVERIFY(m.w->isVisible()); // the alert waits for its answer
        QVERIFY(RealAlerts::press(failure));
        QTRY_VERIFY(!m.w);
        QTRY_COMPARE(MessageBox::OpenCount(), 0);
        QVERIFY(OpenWindow<MainWindow>());
        // Only one PUT was sent.
        QCOMPARE(f.logged(QStringLiteral("PUT"), QStringLiteral("/")).size(), 1);
    }

    void listAlertThenFailedPut() {
        RealAlerts real;
        Manager m = openReady();
        // The PUT is dropped after 1000 ms, and the list answers 500 right away.
        QVERIFY(f.service.setOverride(QStringLiteral("PUT"), QStringLiteral("/api/user-playlist/*"),
                                      -1, {}, 1000, true));
        QVERIFY(f.service.setOverride(QStringLiteral("GET"),
                                      QStringLiteral("/api/user-playlist/practice/101"), 500,
                                      QStringLiteral("[]")));
        m.update()->click();
        // A reload (as a dialog's success asks for) while the PUT is still on its way.
        m.w->UpdatePlaylists();
        // The list alert comes first, while the PUT is still pending.
        QPointer<QMessageBox> listAlert = RealAlerts::waitFor(kPlaylists);
        QVERIFY(listAlert);
        QTRY_COMPARE_WITH_TIMEOUT(RealAlerts::open().size(), 2, 10000);
        // The PUT failure's alert then opens on top.
        QVERIFY(RealAlerts::top() != listAlert);
        QVERIFY(RealAlerts::press(RealAlerts::top()));
        QTRY_VERIFY(!m.w);
        // Closing the manager also removed the list alert under it.
        QVERIFY(!listAlert);
        QTRY_COMPARE(MessageBox::OpenCount(), 0);
        QVERIFY(OpenWindow<MainWindow>());
    }

    // What the service sends is shown as the characters it sent: no markup, no pictures, no
    // links. The two delete alerts follow each other, then the list reloads.
    void serviceTextIsPlainText() {
        RealAlerts real;
        // HTML with a heading, an image and a link, sent as the error body.
        const QString markup = QStringLiteral(
            "<h1>502</h1><img src=\"/etc/passwd\"><a href=\"file:///etc/passwd\">x</a>");
        QVERIFY(f.service.setOverride(QStringLiteral("DELETE"),
                                      QStringLiteral("/api/user-playlist/*"), 502, markup));
        Manager m = openReady();
        m.w->ContextualMenuAction(QStringLiteral("Delete"));
        QMessageBox* first = RealAlerts::waitFor(kDelete);
        QVERIFY(first);
        // Only the first alert is open; the second waits until it is answered.
        QCOMPARE(RealAlerts::open().size(), 1); // the details wait for OK
        QVERIFY(RealAlerts::press(first));
        const QString details = QStringLiteral("502 :: https://") + f.service.host() +
                                QStringLiteral("/api/user-playlist/5001 :: ") + markup;
        QMessageBox* second = RealAlerts::waitFor(details);
        QVERIFY(second);
        // The message box and each of its labels treat the text as plain text, and no label opens
        // links.
        QCOMPARE(second->textFormat(), Qt::PlainText);
        for (QLabel* label : second->findChildren<QLabel*>()) {
            QVERIFY(label->textFormat() == Qt::PlainText || label->text().isEmpty());
            QVERIFY(!label->openExternalLinks());
        }
        QVERIFY(RealAlerts::press(second));
        QTRY_VERIFY(m.ready());
        QCOMPARE(m.rows(), 2);
    }

    // The context menu and the rename dialog act on the playlist they were opened for, even
    // when the list reloads under them; an empty id is never sent.
    void actionsKeepTheirPlaylist() {
        Manager m = openReady();
        m.select(1);
        // The menu is built while row 1 is selected. Selecting row 0 afterwards must not change
        // the id its Delete uses.
        QScopedPointer<QMenu> menu(m.w->ConstructContextualMenu(m.w));
        QVERIFY(menu);
        m.select(0);
        menu->actions().at(1)->trigger(); // "Delete", opened on "Saturday Clinic"
        QTRY_VERIFY(m.ready());
        QCOMPARE(f.logged(QStringLiteral("DELETE"), QStringLiteral("/"))[0]
                     .toObject()
                     .value(QStringLiteral("path"))
                     .toString(),
                 QStringLiteral("/api/user-playlist/5002"));
        QCOMPARE(m.names(), QStringList(QStringLiteral("Waiting Room - Weekdays")));

        // Rename opened for 5001; the list reloads (slowly) before Save.
        m.w->ContextualMenuAction(QStringLiteral("Rename..."));
        QPointer<RenamePlaylist> r = m.w->findChild<RenamePlaylist*>();
        QVERIFY(r);
        QVERIFY(f.service.setOverride(QStringLiteral("GET"),
                                      QStringLiteral("/api/user-playlist/practice/101"), -1, {},
                                      1500, false, 1));
        m.w->UpdatePlaylists();
        // The slow reload clears the selected id.
        QVERIFY(m.loading() && m.w->SelectedPlaylistId().isEmpty());
        // Nothing else starts while the list loads.
        QVERIFY(m.w->ConstructContextualMenu(m.w) == nullptr);
        QTest::keyClicks(r->findChild<QLineEdit*>(QStringLiteral("TextField1")),
                         QStringLiteral("Weekdays"));
        // Save renames 5001, the id the dialog was opened for, although no row is selected now.
        r->findChild<QPushButton*>(QStringLiteral("PushButton4"))->click();
        QTRY_VERIFY(!r);
        const QJsonObject put = f.logged(QStringLiteral("PUT"), QStringLiteral("/"))[0].toObject();
        QCOMPARE(put.value(QStringLiteral("path")).toString(),
                 QStringLiteral("/api/user-playlist/5001"));
        QCOMPARE(QJsonDocument::fromJson(put.value(QStringLiteral("body")).toString().toUtf8())
                     .object()
                     .value(QStringLiteral("id")),
                 QJsonValue(QStringLiteral("5001")));
        QTRY_VERIFY(m.ready());
        // After the reload only the renamed playlist remains.
        QCOMPARE(m.names(), QStringList(QStringLiteral("Weekdays")));

        // No id, no request.
        const int before = int(f.service.requestLog().size());
        // An explicit empty id: neither action sends a request, and Rename opens no dialog.
        m.w->ContextualMenuAction(QStringLiteral("Delete"), QString());
        m.w->ContextualMenuAction(QStringLiteral("Rename..."), QString());
        QVERIFY(!m.w->findChild<RenamePlaylist*>());
        // A rename dialog built with an empty id. Save closes it with no request and no alert.
        auto* unnamed = new RenamePlaylist(f.service.context(), m.w, f.mainList(), QString());
        QPointer<RenamePlaylist> guard(unnamed);
        unnamed->show();
        QTest::keyClicks(unnamed->findChild<QLineEdit*>(QStringLiteral("TextField1")),
                         QStringLiteral("Nothing"));
        unnamed->findChild<QPushButton*>(QStringLiteral("PushButton4"))->click();
        QTRY_VERIFY(!guard);
        QCOMPARE(int(f.service.requestLog().size()), before);
        QVERIFY(f.alertTexts().isEmpty());
    }

    // A cloud playlist made only of line ends would empty the main playlist: Load refuses and
    // says why, and the manager stays open.
    void loadRefusesAPlaylistWithoutVideos() {
        QJsonArray answer;
        // The content is only line ends and a tab.
        answer.append(QJsonObject{{QStringLiteral("id"), 78},
                                  {QStringLiteral("name"), QStringLiteral("Blank")},
                                  {QStringLiteral("content"), QStringLiteral("\n\r\n\t\n")},
                                  {QStringLiteral("updated_at"), QStringLiteral("2026-01-01")}});
        QVERIFY(f.service.setOverride(QStringLiteral("GET"),
                                      QStringLiteral("/api/user-playlist/practice/101"), 200,
                                      QString::fromUtf8(QJsonDocument(answer).toJson())));
        Manager m = openReady();
        // The contents table still shows rows for those line ends.
        QVERIFY(m.contents()->model()->rowCount() > 0);
        m.load()->click();
        // The refusal comes during the click, so the alert is there without waiting.
        QCOMPARE(f.alertTexts().size(), 1);
        QVERIFY(f.alertTexts()[0].contains(QStringLiteral("no videos")));
        QVERIFY(m.w && m.w->isVisible());
        // The main playlist is unchanged.
        QCOMPARE(f.mainList()->PlaylistText(), twoRows());
    }

    void screenshot() {
        Manager m = openReady();
        m.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m.w));
        QCOMPARE(m.rows(), 2);
        const QImage shot = m.w->grab().toImage();
        // The capture is at the minimum size, 800×386.
        QCOMPARE(shot.size(), QSize(800, 386));
        // A file is saved only when REELMONT_SCREENSHOTS names a folder.
        const QString folder = qEnvironmentVariable("REELMONT_SCREENSHOTS");
        if (!folder.isEmpty())
            QVERIFY(shot.save(folder + QStringLiteral("/cloud-playlists.png")));
    }
};

REELMONT_TEST_MAIN(TestCloudPlaylistManager)
#include "tst_CloudPlaylistManager.moc"
