/*
 * Drives the New and Rename dialogs that the cloud playlist manager opens. It checks how they
 * look, the four-character rule on Save, the JSON they send and what happens when a send fails.
 * Every test opens a Manager through the shared Fixture f. The helpers then find a dialog as a
 * child of the manager window and reach its controls by object name. Results are read back from
 * f's request log, from the playlists f keeps per practice and from the captured alert texts, so
 * each check follows a real send through the service.
 */
#include "CloudFixture.h"
#include "support/TestMain.h"

#include "choosers/NewPlaylist.h"
#include "choosers/RenamePlaylist.h"

using namespace CloudFixture;

// The new and rename dialogs over the manager, and a round trip through the stand-in.
class TestCloudPlaylistDialogs : public QObject {
    Q_OBJECT
    Fixture f;

    // Opens the manager over the given main playlist text and waits up to ten seconds for its list
    // to be ready. A timeout only logs a warning, so the test's own checks report the failure.
    // When no window opened, m.w is null and the wait is skipped.
    Manager openReady(const QString& playlist = twoRows()) {
        Manager m(f.openManager(playlist));
        if (m.w && !QTest::qWaitFor([&] { return m.ready(); }, 10000))
            qWarning("the manager did not become ready");
        return m;
    }
    // Clicks the manager's New button and returns the dialog parented to the window. The result is
    // null when the click opened nothing. The QPointer turns null once the dialog is deleted,
    // which the tests poll with QTRY_VERIFY(!n).
    static QPointer<NewPlaylist> newDialog(const Manager& m) {
        m.create()->click();
        return m.w->findChild<NewPlaylist*>();
    }
    // Calls the context menu's action by its text, so no menu has to be shown and answered.
    static QPointer<RenamePlaylist> renameDialog(const Manager& m) {
        m.w->ContextualMenuAction(QStringLiteral("Rename..."));
        return m.w->findChild<RenamePlaylist*>();
    }
    // Both dialogs give their controls the same object names, so these helpers take either one as
    // a QDialog.
    static QLineEdit* field(QDialog* d) { return child<QLineEdit>(d, "TextField1"); }
    static QPushButton* save(QDialog* d) { return child<QPushButton>(d, "PushButton4"); }
    static QPushButton* cancel(QDialog* d) { return child<QPushButton>(d, "PushButton1"); }
    // Clears the field first so it holds exactly name. keyClicks sends real key events, so the
    // dialog's per-edit check of Save runs as it would for a user.
    static void type(QDialog* d, const QString& name) {
        field(d)->clear();
        QTest::keyClicks(field(d), name);
    }
    // Takes the latest request with this method and path from f's log, where the body is kept as
    // text, and parses that text as JSON. An empty object means no such request was logged.
    QJsonObject lastBody(const QString& method) {
        const QJsonArray sent = f.logged(method, QStringLiteral("/api/user-playlist"));
        if (sent.isEmpty())
            return {};
        return QJsonDocument::fromJson(
                   sent.last().toObject().value(QStringLiteral("body")).toString().toUtf8())
            .object();
    }
    // Lets the failure tests show that the manager did not reload its list.
    int listRequests() { return f.listRequests(); }

private slots:
    // The service starts once for the whole test case; its error text explains a failed start.
    void initTestCase() { QVERIFY2(f.start(), qPrintable(f.service.errorString())); }
    void init() { QVERIFY(f.begin()); }
    void cleanup() { f.end(); }

    void dialogsLookAndStartEmpty() {
        Manager m = openReady();
        QPointer<NewPlaylist> n = newDialog(m);
        QVERIFY(n);
        QCOMPARE(n->windowTitle(), QStringLiteral("Create New Playlist"));
        QCOMPARE(n->size(), QSize(504, 126));
        QCOMPARE(n->windowModality(), Qt::ApplicationModal);
        QCOMPARE(child<QLabel>(n, "Label1")->text(), QStringLiteral("Playlist Name:"));
        QCOMPARE(field(n)->width(), 464);
        QCOMPARE(cancel(n)->text(), QStringLiteral("Cancel"));
        QCOMPARE(save(n)->text(), QStringLiteral("Save"));
        // Save is the default button but starts disabled, so Return in an empty field sends
        // nothing.
        QVERIFY(save(n)->isDefault() && !save(n)->isEnabled());
        QVERIFY(child<ProgressWheel>(n, "ProgressWheel1")->isHidden());
        cancel(n)->click();
        // Polls rather than checks once, because the dialog is waited for after Cancel instead of
        // assumed gone at once.
        QTRY_VERIFY(!n);

        // The rename dialog does not fill in the current name.
        QPointer<RenamePlaylist> r = renameDialog(m);
        QVERIFY(r);
        QCOMPARE(r->windowTitle(), QStringLiteral("Rename Selected Playlist"));
        QCOMPARE(field(r)->text(), QString());
        QVERIFY(!save(r)->isEnabled());
        cancel(r)->click();
        QTRY_VERIFY(!r);
        // After both cancels, no POST or PUT may appear in the log.
        QVERIFY(f.logged(QStringLiteral("POST"), QStringLiteral("/")).isEmpty());
        QVERIFY(f.logged(QStringLiteral("PUT"), QStringLiteral("/")).isEmpty());
    }

    void saveNeedsFourCharacters() {
        Manager m = openReady();
        QPointer<NewPlaylist> n = newDialog(m);
        QTest::keyClicks(field(n), QStringLiteral("abc"));
        // Three characters leave Save disabled, the fourth enables it and Backspace disables it
        // again, so the rule is checked on every edit.
        QVERIFY(!save(n)->isEnabled());
        QTest::keyClick(field(n), Qt::Key_D);
        QVERIFY(save(n)->isEnabled());
        QTest::keyClick(field(n), Qt::Key_Backspace);
        QVERIFY(!save(n)->isEnabled());
        // Three spaces fail and four pass: blanks count as characters and nothing is trimmed.
        type(n, QStringLiteral("   "));
        QVERIFY(!save(n)->isEnabled());
        type(n, QStringLiteral("    "));
        QVERIFY(save(n)->isEnabled());

        // Four spaces are sent as typed, with the JSON types the service expects.
        save(n)->click();
        QTRY_VERIFY(!n);
        const QJsonObject body = lastBody(QStringLiteral("POST"));
        QCOMPARE(body.value(QStringLiteral("name")), QJsonValue(QStringLiteral("    ")));
        // created_by must be a JSON number, not text; 17 is the user whose practices the fixture
        // serves.
        QVERIFY(body.value(QStringLiteral("created_by")).isDouble());
        QCOMPARE(body.value(QStringLiteral("created_by")).toInt(), 17);
        // 101 is the first practice, which the manager selects on open.
        QCOMPARE(body.value(QStringLiteral("practice")), QJsonValue(101));
        QCOMPARE(body.value(QStringLiteral("content")).toString(), twoRows());
        // A successful save makes the manager reload, and the new name then appears in its list.
        QTRY_VERIFY(m.ready());
        QVERIFY(m.names().contains(QStringLiteral("    ")));
        QVERIFY(f.alertTexts().isEmpty());
    }

    void roundTrip() {
        // Save as new.
        Manager m = openReady();
        QPointer<NewPlaylist> n = newDialog(m);
        type(n, QStringLiteral("Front Desk Loop"));
        save(n)->click();
        // Right after the click the dialog is still open and sending.
        QVERIFY(n && n->IsSending());
        // While it sends, every control is disabled, the label as well, and the wheel shows.
        QVERIFY(!field(n)->isEnabled() && !cancel(n)->isEnabled() && !save(n)->isEnabled());
        QVERIFY(!child<QLabel>(n, "Label1")->isEnabled());
        QVERIFY(!child<ProgressWheel>(n, "ProgressWheel1")->isHidden());
        // reject() does not close a dialog that is sending. It only goes away after the POST
        // answers, hence the QVERIFY(n) before the wait.
        n->reject(); // Escape waits while sending
        QVERIFY(n);
        QTRY_VERIFY(!n);
        QTRY_VERIFY(m.ready());
        QCOMPARE(m.names().last(), QStringLiteral("Front Desk Loop"));
        // The test expects the service to give the new playlist id 5101. It comes after the two
        // fixture rows, in row 2, and column 0 holds the id.
        const int id = 5101;
        QCOMPARE(m.cell(2, 0), QString::number(id));
        QJsonObject stored = f.storedById(101, id);
        QCOMPARE(stored.value(QStringLiteral("content")).toString(), twoRows());
        QCOMPARE(stored.value(QStringLiteral("created_by")).toInt(), 17);
        QCOMPARE(f.logged(QStringLiteral("POST"), QStringLiteral("/api/user-playlist"))[0]
                     .toObject()
                     .value(QStringLiteral("headers"))
                     .toObject()
                     .value(QStringLiteral("Content-Type"))
                     .toString(),
                 QStringLiteral("application/json"));

        // Change the main playlist, then update the new cloud playlist with it.
        const QString changed = QStringLiteral("1\troot-canal-treatment\t\tRoot Canal\t100");
        // The main playlist is changed here so that Update has different content to send.
        f.mainList()->ReplacePlaylist(changed);
        m.select(2);
        m.update()->click();
        QTRY_VERIFY(m.ready());
        // The stored row gains seven trailing tabs, because the main playlist's text pads each row
        // with empty cells. The five cells typed here come back as twelve.
        QCOMPARE(f.storedById(101, id).value(QStringLiteral("content")).toString(),
                 changed + QStringLiteral("\t\t\t\t\t\t\t"));

        // Change it again, then load the cloud playlist back.
        f.mainList()->ReplacePlaylist(twoRows());
        m.select(2);
        // The main list is back to two rows, but row 2 still shows the cloud copy's single title,
        // so Load below must take the cloud content.
        QCOMPARE(m.titles(), QStringList(QStringLiteral("Root Canal")));
        m.load()->click();
        // A successful Load closes the manager.
        QTRY_VERIFY(!m.w);
        QCOMPARE(f.mainList()->RowCount(), 1);
        QCOMPARE(f.mainList()->Playlist()->Cell(0, Segment::Source),
                 QStringLiteral("root-canal-treatment"));

        // Rename it.
        Manager again = openReady();
        again.select(2);
        QPointer<RenamePlaylist> r = renameDialog(again);
        type(r, QStringLiteral("Front Desk Loop (winter)"));
        save(r)->click();
        QTRY_VERIFY(!r);
        const QJsonObject body = lastBody(QStringLiteral("PUT"));
        // The id goes in the body as text, the same as in the path, and the body holds only id and
        // name.
        QCOMPARE(body.value(QStringLiteral("id")), QJsonValue(QStringLiteral("5101")));
        QCOMPARE(body.value(QStringLiteral("name")),
                 QJsonValue(QStringLiteral("Front Desk Loop (winter)")));
        QCOMPARE(body.size(), 2);
        QCOMPARE(f.logged(QStringLiteral("PUT"), QStringLiteral("/"))
                     .last()
                     .toObject()
                     .value(QStringLiteral("path")),
                 QJsonValue(QStringLiteral("/api/user-playlist/5101")));
        QTRY_VERIFY(again.ready());
        QCOMPARE(again.names().last(), QStringLiteral("Front Desk Loop (winter)"));
        QCOMPARE(f.storedById(101, id).value(QStringLiteral("name")).toString(),
                 QStringLiteral("Front Desk Loop (winter)"));

        // Delete it.
        again.select(2);
        // Delete is sent with no question. After the reload only the two fixture rows remain, and
        // the store no longer holds 5101.
        again.w->ContextualMenuAction(QStringLiteral("Delete"));
        QTRY_VERIFY(again.ready());
        QCOMPARE(again.rows(), 2);
        QVERIFY(f.storedById(101, id).isEmpty());
        QVERIFY(f.alertTexts().isEmpty());
    }

    void newPlaylistFailures_data() {
        // Status 0 stands for a dropped connection. The override below turns it into -1 with the
        // drop flag set.
        QTest::addColumn<int>("status"); // 0: the connection drops
        QTest::addColumn<QString>("alert");
        // Only a creation status counts as success, so 200 fails with the same alert as 422 and
        // 500.
        QTest::newRow("200 is not a creation") << 200 << kSave;
        QTest::newRow("422") << 422 << kSave;
        QTest::newRow("500") << 500 << kSave;
        QTest::newRow("dropped") << 0 << QString();
    }
    void newPlaylistFailures() {
        QFETCH(int, status);
        QFETCH(QString, alert);
        Manager m = openReady();
        const int before = listRequests();
        // status ? status : -1 gives the dropped row no status. status == 0 sets the last flag,
        // which drops the connection instead of answering.
        QVERIFY(f.service.setOverride(QStringLiteral("POST"), QStringLiteral("/api/user-playlist"),
                                      status ? status : -1, QStringLiteral("{\"id\":1}"), 0,
                                      status == 0));
        QPointer<NewPlaylist> n = newDialog(m);
        type(n, QStringLiteral("Lobby"));
        save(n)->click();
        QTRY_VERIFY(!n);
        QCOMPARE(f.alertTexts().size(), 1);
        // A dropped connection gives one alert with the network's own reason, not a "Could not"
        // text.
        if (status)
            QCOMPARE(f.alertTexts()[0], alert);
        else
            QVERIFY(!f.alertTexts()[0].isEmpty() && !f.alertTexts()[0].startsWith(u"Could not"));
        // The manager is not reloaded and stays ready.
        QCOMPARE(listRequests(), before);
        QVERIFY(m.ready());
        QCOMPARE(m.rows(), 2);
    }

    void renameFailures() {
        Manager m = openReady();
        const int before = listRequests();
        QVERIFY(f.service.setOverride(QStringLiteral("PUT"), QStringLiteral("/api/user-playlist/*"),
                                      422, QStringLiteral("{\"message\":\"The name is taken.\"}")));
        QPointer<RenamePlaylist> r = renameDialog(m);
        type(r, QStringLiteral("Saturday"));
        save(r)->click();
        QTRY_VERIFY(!r);
        // A 422 gives two alerts: the general rename text, then the status and the body as
        // received, joined by " :: ".
        QCOMPARE(
            f.alertTexts(),
            QStringList({kRename, QStringLiteral("422 :: {\"message\":\"The name is taken.\"}")}));
        QCOMPARE(listRequests(), before);
        // The failed rename leaves 5001's stored name unchanged.
        QCOMPARE(f.storedById(101, 5001).value(QStringLiteral("name")).toString(),
                 QStringLiteral("Waiting Room - Weekdays"));

        // A dropped connection: its reason alone.
        MessageBox::ClearCaptured();
        QVERIFY(f.service.setOverride(QStringLiteral("PUT"), QStringLiteral("/api/user-playlist/*"),
                                      -1, {}, 0, true));
        // r is reused; its earlier dialog is already gone.
        r = renameDialog(m);
        type(r, QStringLiteral("Saturday"));
        save(r)->click();
        QTRY_VERIFY(!r);
        QCOMPARE(f.alertTexts().size(), 1);
        QVERIFY(!f.alertTexts()[0].startsWith(u"Could not"));
        QCOMPARE(listRequests(), before);
        // A failed rename leaves the manager open.
        QVERIFY(m.w);
    }

    void emptyMainPlaylistSendsNothing() {
        // An empty string as the main playlist.
        Manager m = openReady(QString());
        // New is inert then; the dialog itself also refuses to send.
        m.create()->click();
        // With nothing to save, New opens no dialog.
        QVERIFY(!m.w->findChild<NewPlaylist*>());
        // A NewPlaylist built directly for practice 101 and a rename dialog are put through the
        // same checks via their shared base class. For each, Save must keep the dialog open and
        // idle.
        for (PlaylistNameDialog* d : {static_cast<PlaylistNameDialog*>(new NewPlaylist(
                                          f.service.context(), m.w, f.mainList(), QJsonValue(101))),
                                      static_cast<PlaylistNameDialog*>(renameDialog(m).data())}) {
            QPointer<PlaylistNameDialog> guard(d);
            d->show();
            type(d, QStringLiteral("Lobby Loop"));
            save(d)->click();
            // guard is checked because a dialog that did send could close and be deleted.
            QVERIFY(guard && guard->isVisible() && !guard->IsSending());
            QVERIFY(field(d)->isEnabled() && cancel(d)->isEnabled());
            cancel(d)->click();
            QTRY_VERIFY(!guard);
        }
        QVERIFY(f.logged(QStringLiteral("POST"), QStringLiteral("/")).isEmpty());
        QVERIFY(f.logged(QStringLiteral("PUT"), QStringLiteral("/")).isEmpty());
    }

    void closingTheManagerEndsADialogsRequest() {
        Manager m = openReady();
        // The POST answers 201 only after an 800 ms delay, so the manager can be closed while the
        // dialog still waits.
        QVERIFY(f.service.setOverride(QStringLiteral("POST"), QStringLiteral("/api/user-playlist"),
                                      201, QStringLiteral("{}"), 800));
        QPointer<NewPlaylist> n = newDialog(m);
        type(n, QStringLiteral("Lobby"));
        save(n)->click();
        QTRY_COMPARE(f.logged(QStringLiteral("POST"), QStringLiteral("/")).size(), 1);
        // Closing the manager also deletes the dialog, its child.
        m.w->close();
        QTRY_VERIFY(!m.w && !n);
        bool shown = false;
        const QMetaObject::Connection watch =
            MessageBox::OnShown(this, [&shown](const QString&) { shown = true; });
        // Waits 1600 ms, twice the delay; any alert in that time would mean the late answer still
        // reached a handler.
        QVERIFY(!QTest::qWaitFor([&shown] { return shown; }, 1600));
        disconnect(watch);
    }
};

// Supplies main() for this test class; the moc include that follows builds the Q_OBJECT code for a
// class defined in a .cpp file.
REELMONT_TEST_MAIN(TestCloudPlaylistDialogs)
#include "tst_CloudPlaylistDialogs.moc"
