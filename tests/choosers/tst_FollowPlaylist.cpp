#include "CloudFixture.h"
#include "support/TestMain.h"

#include "choosers/CloudPlaylists.h"
#include "choosers/PlaylistFollower.h"
#include "editor/FollowLine.h"

#include <QUndoStack>

using namespace CloudFixture;

// Following a cloud playlist from the main window: the manager's follow button, the main
// window's line and its stop button, the question after a hand edit, and the service's changes
// and refusals as the main window shows them.
class TestFollowPlaylist : public QObject {
    Q_OBJECT
    Fixture f;
    QStringList mShown;
    QMetaObject::Connection mShownConnection;

    // Follows "Waiting Room - Weekdays" (5001) through the manager's button.
    MainWindow* follow() {
        Manager m(f.openManager());
        if (!m.w || !QTest::qWaitFor([&] { return m.ready(); }, 10000))
            return nullptr;
        m.select(0);
        QPushButton* button = child<QPushButton>(m.w, "FollowButton");
        if (!button || !button->isEnabled())
            return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        return f.mainWindow();
    }
    QLabel* line(MainWindow* main) { return main->followLine()->Label(); }
    // The stand-in's content of 5001 as the main list holds it: LF line ends, no final one.
    QString cloudContent() {
        QString text =
            Segment::NormalizeLineEnds(f.storedById(101, 5001).value("content").toString());
        while (text.endsWith(u'\n'))
            text.chop(1);
        return text;
    }
    int put(const QString& content) {
        return f.service
            .request(
                "PUT", "/api/user-playlist/5001", CloudPlaylists::UpdateBody(content),
                {{"Accept", "application/json"}, {"Authorization", "Bearer " + f.token.toUtf8()}})
            .status;
    }

private slots:
    void initTestCase() {
        // Checks every 400 ms (read once, before the first follower is made).
        qputenv("REELMONT_FOLLOW_INTERVAL_MS", "400");
        QVERIFY2(f.start(), qPrintable(f.service.errorString()));
    }
    void init() {
        QVERIFY(f.begin());
        mShown.clear();
        mShownConnection =
            MessageBox::OnShown(this, [this](const QString& text) { mShown << text; });
    }
    void cleanup() {
        disconnect(mShownConnection);
        f.end();
    }

    void theFollowButtonLoadsAndFollows() {
        MainWindow* main = f.mainWindow(twoRows());
        QVERIFY(main->followLine()->isHidden());
        QVERIFY(follow());
        QTRY_VERIFY(!main->findChild<ChooseUserPlaylistWindow*>());
        QCOMPARE(main->Document()->PlaylistText(), cloudContent());
        QVERIFY(main->Follower()->IsFollowing());
        QVERIFY(main->followLine()->isVisibleTo(main));
        QCOMPARE(line(main)->text(),
                 QStringLiteral("This screen follows the cloud playlist \u201cWaiting Room - "
                                "Weekdays\u201d."));
        QCOMPARE(line(main)->textFormat(), Qt::PlainText);
        // Loading it was the person's own doing: nothing asked.
        QCOMPARE(mShown, QStringList());

        // Stop Following: the rows stay, nothing more is asked of the service.
        QTest::mouseClick(main->followLine()->Button(), Qt::LeftButton);
        QVERIFY(!main->Follower()->IsFollowing());
        QVERIFY(main->followLine()->isHidden());
        QVERIFY(TestPrefs::Store().Get(PrefKey::FollowPlaylist).isNull());
        QVERIFY(!main->Document()->PlaylistText().isEmpty());
    }

    // A person's edit while following asks once; keeping on following asks no more, stopping
    // ends it.
    void aHandEditAsksOnce() {
        MainWindow* main = follow();
        QVERIFY(main);
        PlaylistDocument* doc = main->Document();
        const QString question =
            QStringLiteral("Stop following \u201cWaiting Room - Weekdays\u201d?");

        MessageBox::PushAnswer(MessageBox::Cancel); // Keep Following
        doc->SelectRow(0);
        doc->RemoveSelectedRows();
        QCOMPARE(mShown, QStringList{question});
        QVERIFY(main->Follower()->IsFollowing());
        doc->UndoStack()->undo();
        doc->DuplicateSelectedRow();
        QCOMPARE(mShown.size(), 1);
        QVERIFY(main->Follower()->IsFollowing());

        // Following again asks again, and Stop Following ends it.
        main->Follower()->Stop();
        QVERIFY(follow());
        MessageBox::PushAnswer(MessageBox::Action);
        doc->SelectRow(0);
        doc->RemoveSelectedRows();
        QCOMPARE(mShown, QStringList({question, question}));
        QVERIFY(!main->Follower()->IsFollowing());
        QVERIFY(main->followLine()->isHidden());
    }

    // A change on the service replaces the rows without a question; a delete ends the following,
    // keeps the rows and the line says why until OK.
    void changesArriveAndADeleteIsTold() {
        MainWindow* main = follow();
        QVERIFY(main);
        const QString first = cloudContent().section(u'\n', 0, 0);
        QCOMPARE(put(first), 200);
        QTRY_COMPARE_WITH_TIMEOUT(main->Document()->PlaylistText(), first, 15000);
        // Stored as any playlist is: the copy that plays after a restart, online or not.
        QCOMPARE(TestPrefs::Store().Get(PrefKey::Playlist).toString(), first);
        QCOMPARE(mShown, QStringList());
        QVERIFY(main->Follower()->IsFollowing());
        // It can be undone like any change of the rows.
        QVERIFY(main->Document()->UndoStack()->canUndo());

        QCOMPARE(f.service
                     .request("DELETE", "/api/user-playlist/5001", {},
                              {{"Accept", "application/json"},
                               {"Authorization", "Bearer " + f.token.toUtf8()}})
                     .status,
                 200);
        QTRY_VERIFY_WITH_TIMEOUT(!main->Follower()->IsFollowing(), 15000);
        QCOMPARE(main->Document()->PlaylistText(), first);
        QVERIFY(main->followLine()->isVisibleTo(main));
        QVERIFY2(line(main)->text().contains(QStringLiteral("deleted")),
                 qPrintable(line(main)->text()));
        QVERIFY(line(main)->text().contains(QStringLiteral("The last copy plays on.")));
        QCOMPARE(mShown, QStringList());
        QTest::mouseClick(main->followLine()->Button(), Qt::LeftButton);
        QVERIFY(main->followLine()->isHidden());
    }
};

REELMONT_TEST_MAIN(TestFollowPlaylist)
#include "tst_FollowPlaylist.moc"
