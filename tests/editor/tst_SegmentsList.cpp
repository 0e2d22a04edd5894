/*
 * Qt Test cases for the playlist list widget, built either alone over a PlaylistDocument or taken
 * from the main window the fixture opens. Every case starts from freshPrefs() and ends with
 * closeAll(), so the stored playlist and open windows of one case never reach the next. The
 * helpers load rows as tab-separated text, select whole rows through the list's own selection
 * model, and send a drag-enter followed by a drop to the viewport. Results are read back as the
 * model's titles in row order, the document's selection, and the playlist text stored in the
 * preferences.
 */
#include "EditorFixture.h"
#include "editor/MovieFileIntake.h"
#include "support/AlertCapture.h"
#include "support/TestMain.h"

#include "editor/PreviewPane.h"
#include "widgets/MessageBox.h"
#include "widgets/PictureCanvas.h"

#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QSlider>

using namespace EditorFixture;

// The playlist list on its own and inside the main window: loading, selection, deleting,
// duplicating, dropping files and reordering.
class TestSegmentsList : public QObject {
    Q_OBJECT

    QTemporaryDir mDir;

    // Reads the Title cell of each row in model order, so a comparison checks order as well as
    // content.
    static QStringList titles(const PlaylistModel* m) {
        QStringList out;
        for (int r = 0; r < m->RowCount(); ++r)
            out << m->Cell(r, Segment::Title);
        return out;
    }
    // Each name becomes a one-line kind-1 row, e.g. "b" gives "1\tslug-b\t\tb\t100", with volume
    // 100. LoadPlaylistText replaces the rows already there, which
    // deleteReadsTheSelectionAfterTheQuestion relies on.
    static void loadTitles(SegmentsList* list, const QStringList& names) {
        QStringList lines;
        for (const QString& n : names)
            lines << QStringLiteral("1\tslug-%1\t\t%1\t100").arg(n);
        list->Document()->Playlist()->LoadPlaylistText(lines.join('\n'));
    }
    // The selection is cleared through the document first, so afterwards exactly `rows` are
    // selected; an empty list leaves nothing selected. Whole rows are selected because the
    // document works with row selections.
    static void select(SegmentsList* list, const QList<int>& rows) {
        list->Document()->SelectNone();
        for (int r : rows)
            list->selectionModel()->select(list->Document()->Playlist()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The events live on the stack and sendEvent delivers them synchronously, so callers can
    // delete `mime` as soon as this returns.
    static void drop(SegmentsList* list, QMimeData* mime, const QPoint& at) {
        // The application delivers a drop only to the widget that accepted the drag's entry.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &enter);
        QDropEvent event(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &event);
    }
    // The playlist text as written to the preferences, compared with PlaylistText() to show that a
    // change was stored.
    static QString savedPlaylist() { return prefs().Get(PrefKey::Playlist).toString(); }

private slots:
    void initTestCase() { FileTypes::Register(); }
    void init() { freshPrefs(); }
    void cleanup() { closeAll(); }

    void opensWithTheSavedPlaylistEvenWhenADocumentWaits() {
        // freshPrefs() returns the preferences it resets, so the playlist can be stored in the
        // same statement; everyKind builds six rows, one per kind.
        freshPrefs().Set(PrefKey::Playlist, everyKind(movieFile(mDir, "a.mp4")));
        {
            // The block destroys this list and document before App is created, so the second pair
            // is built with a document waiting to open.
            PlaylistDocument doc(prefs());
            SegmentsList list(&doc);
            QCOMPARE(doc.Playlist()->RowCount(), 6);
            QCOMPARE(doc.SelectedRow(), -1);
            // Row 4 keeps its QR text exactly as stored, semicolons included.
            QCOMPARE(doc.Playlist()->Cell(4, Segment::QRText), "WIFI:T:WPA;S:Guest;P:smile123;;");
        }
        // The document replaces the rows only once it has been read.
        App app;
        // Only a path is handed over and no file is written there, so the waiting document has not
        // been read when the list is built.
        app.SetFileToOpen(mDir.filePath("waiting.rmpl"));
        PlaylistDocument doc(prefs());
        SegmentsList list(&doc);
        QCOMPARE(doc.Playlist()->RowCount(), 6);
    }

    // The question's event loop may let a handed-over playlist replace the rows: the answer
    // applies to what is selected then. The question carries the caution icon.
    void deleteReadsTheSelectionAfterTheQuestion() {
        // AlertCapture records the texts of the alerts shown, and the queued Action answers the
        // delete question without a user.
        AlertCapture alerts;
        MessageBox::PushAnswer(MessageBox::Action);
        PlaylistDocument doc(prefs());
        SegmentsList list(&doc);
        loadTitles(&list, {"a", "b", "c", "d"});
        select(&list, {1, 2, 3});
        // OnShown runs while the question is on screen, inside its event loop, and replaces a, b,
        // c, d with x, y, z there; it is disconnected right after the key so the second delete
        // below runs undisturbed.
        const QMetaObject::Connection replace = MessageBox::OnShown(&list, [&list](const QString&) {
            loadTitles(&list, {"x", "y", "z"});
        });
        QTest::keyClick(&list, Qt::Key_Backspace);
        disconnect(replace);
        QCOMPARE(MessageBox::LastIcon(), MessageBox::Icon::Caution);
        // The answer was Action yet all three new rows remain: after the replacement no rows were
        // selected, so nothing was deleted.
        QCOMPARE(titles(doc.Playlist()), (QStringList{"x", "y", "z"}));

        // Still selected after the question: those rows go.
        MessageBox::PushAnswer(MessageBox::Action);
        // Two rows are selected, so the question comes again and uses the second queued answer;
        // deleting x and z leaves y.
        select(&list, {0, 2});
        QTest::keyClick(&list, Qt::Key_Backspace);
        QCOMPARE(titles(doc.Playlist()), QStringList{"y"});
    }

    // Painting never looks at the disk: the list keeps what it last found and looks again in
    // the background, so a file that disappears turns red within a few seconds.
    void missingFilesFromTheCache() {
        PlaylistDocument doc(prefs());
        SegmentsList list(&doc);
        const QString path = movieFile(mDir, "here.mp4");
        // The cache is keyed by a path's Source form, so both the present and the absent file are
        // converted the same way before asking.
        const QString here = MovieFiles::SourceFor(path);
        const QString gone = MovieFiles::SourceFor(mDir.filePath("never there.mp4"));
        doc.Playlist()->AddSegment(movieRow(path));
        // This file is never created, so it shows up as missing after the first background look.
        doc.Playlist()->AddSegment(movieRow(mDir.filePath("never there.mp4")));
        // The look happens in the background, so the result is polled rather than read at once.
        QTRY_VERIFY(doc.IsKnownMissing(gone));
        QVERIFY(!doc.IsKnownMissing(here));
        auto* timer = doc.findChild<QTimer*>("MissingFilesTimer");
        // A repeating timer drives the rechecks; a single-shot one would notice the removal below
        // only once.
        QVERIFY(timer && timer->isActive() && !timer->isSingleShot());
        QVERIFY(QFile::remove(path));
        // The 10 s timeout leaves room for at least one recheck after the file is removed.
        QTRY_VERIFY_WITH_TIMEOUT(doc.IsKnownMissing(here), 10000);
        // Opening for writing recreates the file with no content, which is enough for the next
        // recheck to count it as present again.
        QVERIFY(QFile(path).open(QIODevice::WriteOnly));
        QTRY_VERIFY_WITH_TIMEOUT(!doc.IsKnownMissing(here), 10000);
    }

    // A Shift-drag from a file manager proposes Move; the list takes files as copies only.
    void fileDropsAreCopies() {
        PlaylistDocument doc(prefs());
        SegmentsList list(&doc);
        list.resize(400, 500);
        auto mime = std::make_unique<QMimeData>();
        mime->setUrls({QUrl::fromLocalFile(realMovie(mDir, "keep.mp4"))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, mime.get(),
                              Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(list.viewport(), &enter);
        QVERIFY(enter.isAccepted());
        // The Shift key proposed Move, but the list answers the entry with Copy.
        QCOMPARE(enter.dropAction(), Qt::CopyAction);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction | Qt::MoveAction, mime.get(),
                        Qt::LeftButton, Qt::ShiftModifier);
        // The drop itself proposes Move; a Move result would tell the source to remove its
        // original, so the list must turn it into Copy.
        drop.setDropAction(Qt::MoveAction);
        QApplication::sendEvent(list.viewport(), &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(drop.dropAction(), Qt::CopyAction);
        // The title is the file name, and the row appears only after the intake has finished,
        // hence the long poll.
        QTRY_COMPARE_WITH_TIMEOUT(titles(doc.Playlist()), QStringList{"keep.mp4"}, 30000);

        // A source that offers only Move gets nothing.
        QDragEnterEvent moveOnly(QPoint(10, 10), Qt::MoveAction, mime.get(), Qt::LeftButton,
                                 Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &moveOnly);
        QVERIFY(!moveOnly.isAccepted());
    }

    void settings() {
        PlaylistDocument doc(prefs());
        SegmentsList list(&doc);
        // Rows are 48 pixels high; the drop positions in reorderByDragging are worked out from
        // this height.
        QCOMPARE(list.verticalHeader()->defaultSectionSize(), 48);
        QVERIFY(list.horizontalHeader()->isHidden());
        QCOMPARE(list.selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(list.columnWidth(Segment::Badge), 96);
        // Only the badge and the title are visible; every other column is hidden.
        for (int c = 0; c < Segment::ColumnCount; ++c)
            QCOMPARE(list.isColumnHidden(c), c != Segment::Badge && c != Segment::Title);
        QVERIFY(!list.showGrid());
        QVERIFY(!list.showDropIndicator());
    }

    // Selecting stores the playlist and sets up the pane for the row's kind.
    void selectionUpdatesPaneAndPreference_data() {
        // row is the row to select, with -1 for no selection; volumeShown and volume describe the
        // volume slider and its caption afterwards.
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("volumeShown");
        QTest::addColumn<int>("volume");
        QTest::newRow("movie file") << 0 << true << 100;
        QTest::newRow("education") << 1 << true << 80;
        QTest::newRow("YouTube") << 2 << false << 100;
        QTest::newRow("marketing") << 4 << true << 100;
        QTest::newRow("none") << -1 << false << 100;
        // The caption goes with its slider, also after a row that showed both.
        QTest::newRow("unknown kind") << 6 << false << 100;
    }
    // The stored playlist already has six rows from everyKind; the extra kind-7 line becomes row
    // 6, the kind the pane does not know.
    void selectionUpdatesPaneAndPreference() {
        QFETCH(int, row);
        QFETCH(bool, volumeShown);
        QFETCH(int, volume);
        prefs().Set(PrefKey::Playlist,
                    everyKind(movieFile(mDir, "a.mp4")) + "\n7\tx\t\tnothing to play\t100");
        MainWindow* w = openMainWindow();
        w->show();
        PlaylistDocument* list = w->Document();
        PreviewPane* pane = w->previewPane();
        list->SelectRow(3);
        // Changing a cell does not store the playlist; only the next selection change does, as the
        // check after SelectRow shows.
        list->Playlist()->SetCell(0, Segment::Title, "Renamed"); // no selection change yet
        QVERIFY(!savedPlaylist().contains("Renamed"));
        // Even row -1 is a change from row 3, so the playlist is stored in every case.
        list->SelectRow(row);
        QVERIFY(savedPlaylist().contains("Renamed"));
        QCOMPARE(pane->VolumeSlider()->isVisible(), volumeShown);
        QCOMPARE(pane->VolumeLabel()->isVisible(), volumeShown);
        QCOMPARE(pane->VolumeSlider()->value(), volume);
        // The play button is shown for any selected row, the unknown kind included, and hidden
        // when nothing is selected.
        QCOMPARE(pane->PlayButtonImage()->isVisible(), row >= 0);
    }

    void sliderWritesTheRowsVolume() {
        MainWindow* w = openMainWindow();
        loadTitles(w->segmentsList(), {"a", "b"});
        w->Document()->SelectRow(1);
        w->previewPane()->VolumeSlider()->setValue(35);
        // The slider writes the number as text into the selected row only; row 0 keeps the 100
        // that loadTitles gave it.
        QCOMPARE(w->Document()->Playlist()->Cell(1, Segment::Volume), "35");
        QCOMPARE(w->Document()->Playlist()->Cell(0, Segment::Volume), "100");
    }

    void deleteKey_data() {
        // answer is -1 when no question is expected, and then nothing is queued; selected holds
        // indices into a, b, c, d.
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QStringList>("left");
        const QStringList all = {"a", "b", "c", "d"};
        QTest::newRow("one row, no question")
            << QList<int>{1} << int(Qt::Key_Backspace) << -1 << false << QStringList{"a", "c", "d"};
        // Deleting rows 0, 2 and 3 (a, c and d) leaves only b.
        QTest::newRow("three rows, confirmed")
            << QList<int>{0, 2, 3} << int(Qt::Key_Backspace) << int(MessageBox::Action) << true
            << QStringList{"b"};
        QTest::newRow("three rows, cancelled") << QList<int>{0, 2, 3} << int(Qt::Key_Backspace)
                                               << int(MessageBox::Cancel) << true << all;
        QTest::newRow("forward delete deletes too")
            << QList<int>{1} << int(Qt::Key_Delete) << -1 << false << QStringList{"a", "c", "d"};
        QTest::newRow("nothing selected")
            << QList<int>{} << int(Qt::Key_Backspace) << -1 << false << all;
    }
    void deleteKey() {
        QFETCH(QList<int>, selected);
        QFETCH(int, key);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(QStringList, left);
        AlertCapture alerts;
        if (answer >= 0)
            MessageBox::PushAnswer(MessageBox::Answer(answer));
        PlaylistDocument doc(prefs());
        SegmentsList list(&doc);
        loadTitles(&list, {"a", "b", "c", "d"});
        select(&list, selected);
        // Backspace and forward Delete both delete; the key code travels through the data table as
        // an int.
        QTest::keyClick(&list, Qt::Key(key));
        QCOMPARE(titles(doc.Playlist()), left);
        // The question is the only alert and appears only when more than one row is selected.
        QCOMPARE(alerts.alerts(),
                 asked ? QStringList{"Are you sure you want to delete multiple items?"}
                       : QStringList{});
        // When rows were deleted the selection is cleared and the rows are stored; with all four
        // rows left neither is checked.
        if (left.size() < 4)
            QCOMPARE(doc.SelectedRow(), -1);
        if (left.size() < 4)
            QCOMPARE(savedPlaylist(), doc.Playlist()->PlaylistText());
    }

    // Select All in the menu serves text fields; in the list the key still selects every row.
    void selectAllKeyReachesTheList() {
        MainWindow* w = openMainWindow();
        loadTitles(w->segmentsList(), {"a", "b", "c"});
        w->show();
        w->activateWindow();
        // The key reaches the list only when the window is active and the list has focus.
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->segmentsList()->setFocus();
        QTRY_VERIFY(w->segmentsList()->hasFocus());
        QTest::keyClick(w->segmentsList(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(w->Document()->SelectedRows(), (QList<int>{0, 1, 2}));
    }

    void contextMenu() {
        PlaylistDocument doc(prefs());
        SegmentsList list(&doc);
        // The menu is built for the list as it stands: empty, with no selection.
        QMenu* menu = list.ConstructContextualMenu(&list);
        QStringList texts;
        for (QAction* a : menu->actions())
            texts << (a->isSeparator() ? "-" : a->text());
        // The two of the design first; the QR link item is greyed without a marketing row.
        QCOMPARE(texts, (QStringList{"Duplicate", "Delete", "-", "Edit QR Link..."}));
        // Index 3 is "Edit QR Link..."; index 2 is the separator.
        QVERIFY(!menu->actions().at(3)->isEnabled());

        AlertCapture alerts;
        loadTitles(&list, {"a", "b", "c"});
        select(&list, {0, 1});
        MessageBox::PushAnswer(MessageBox::Action);
        // Two rows are selected, so Delete asks the same question as the key, answered by the
        // queued Action, which gives exactly one alert.
        menu->actions().at(1)->trigger(); // "Delete" asks like the key does
        QCOMPARE(titles(doc.Playlist()), QStringList{"c"});
        QCOMPARE(alerts.alerts().size(), 1);
    }

    void duplicate() {
        PlaylistDocument doc(prefs());
        SegmentsList list(&doc);
        doc.Playlist()->LoadPlaylistText(everyKind(movieFile(mDir, "a.mp4")));
        const QString before = doc.Playlist()->PlaylistText();
        // ContextualMenuAction runs a menu item by its text.
        list.ContextualMenuAction("Duplicate"); // nothing selected: nothing happens
        QCOMPARE(doc.Playlist()->PlaylistText(), before);

        // Row 4 is copied and the copy is inserted right after it, so the six rows become seven
        // and the old row 5 moves to 6.
        select(&list, {4, 5}); // the first selected one is copied
        list.ContextualMenuAction("Duplicate");
        QCOMPARE(doc.Playlist()->RowCount(), 7);
        const QStringList original = doc.Playlist()->Row(4);
        const QStringList copy = doc.Playlist()->Row(5);
        // The copy keeps the first five cells and leaves the other seven empty, so its QR settings
        // are not carried over; the original still has QR type "2".
        QCOMPARE(copy.mid(0, 5), original.mid(0, 5));
        QCOMPARE(copy.mid(5), QStringList(7, QString()));
        QCOMPARE(original.at(Segment::QRType), "2");
        // Only the new copy is selected afterwards.
        QCOMPARE(doc.SelectedRows(), QList<int>{5});
    }

    void dropFiles_data() {
        QTest::addColumn<QStringList>("names");
        // added lists the titles expected to join, in drop order.
        QTest::addColumn<QStringList>("added");
        QTest::newRow("two movies and a text file")
            << QStringList{"one.mp4", "notes.txt", "Two Clip.MOV"}
            << QStringList{"one.mp4", "Two Clip.MOV"};
        QTest::newRow("Matroska is not a movie type") << QStringList{"film.mkv"} << QStringList{};
        // The whole drop is refused when the first URL is not a local file, even though b.mp4 is
        // one.
        QTest::newRow("first item not a file")
            << QStringList{"http://example.com/a.mp4", "b.mp4"} << QStringList{};
    }
    void dropFiles() {
        QFETCH(QStringList, names);
        QFETCH(QStringList, added);
        PlaylistDocument doc(prefs());
        SegmentsList list(&doc);
        list.resize(400, 500);
        loadTitles(&list, {"x", "y"});
        QList<QUrl> urls;
        // http names stay remote URLs; names matching a movie type become files made by realMovie,
        // and the rest plain files made by movieFile.
        for (const QString& n : names)
            urls << (n.startsWith("http") ? QUrl(n)
                     : FileTypes::AllMovieTypes().matches(n)
                         ? QUrl::fromLocalFile(realMovie(mDir, n))
                         : QUrl::fromLocalFile(movieFile(mDir, n)));
        auto* mime = new QMimeData;
        mime->setUrls(urls);
        AlertCapture alerts;
        drop(&list, mime, QPoint(10, 10)); // on the first row: still appended at the end
        delete mime;
        // The files join once the player has looked at them; the others are named in an alert.
        QTRY_VERIFY_WITH_TIMEOUT(!list.Intake()->IsBusy(), 30000);
        QCOMPARE(titles(doc.Playlist()), QStringList({"x", "y"}) + added);
        for (int i = 0; i < added.size(); ++i) {
            const QStringList row = doc.Playlist()->Row(2 + i);
            // Dropped files become kind-0 rows at volume 100.
            QCOMPARE(row.at(Segment::Kind), "0");
            QCOMPARE(row.at(Segment::Volume), "100");
            QCOMPARE(MovieFiles::PathOf(row.at(Segment::Source)), mDir.filePath(added[i]));
            // Source is a file URL and the space in "Two Clip.MOV" is percent-encoded, while
            // PathOf gives the plain path back.
            QVERIFY(row.at(Segment::Source).startsWith("file:///"));
            QVERIFY(!row.at(Segment::Source).contains(' '));
        }
        // The last added row is selected: with two added rows after x and y that is row 1 + 2 = 3;
        // with none added nothing is selected.
        QCOMPARE(doc.SelectedRow(), added.isEmpty() ? -1 : 1 + int(added.size()));
    }

    void reorderByDragging_data() {
        QTest::addColumn<QList<int>>("selected");
        // dropY is measured in viewport pixels.
        QTest::addColumn<int>("dropY");
        QTest::addColumn<QStringList>("order");
        // Rows are 48 high; the lower half of a row drops below it.
        QTest::newRow("first below third")
            << QList<int>{0} << 2 * 48 + 40 << QStringList{"b", "c", "a", "d", "e"};
        // y = 5 is in the upper half of row 0, so e goes before a.
        QTest::newRow("last above first")
            << QList<int>{4} << 5 << QStringList{"e", "a", "b", "c", "d"};
        // y = 400 is below all five rows (0 to 239), so a and c go to the end and keep their
        // order.
        QTest::newRow("two apart to the end")
            << QList<int>{0, 2} << 400 << QStringList{"b", "d", "e", "a", "c"};
        // y = 53 is the upper half of row 1, which is b itself, so nothing moves.
        QTest::newRow("onto itself")
            << QList<int>{1} << 48 + 5 << QStringList{"a", "b", "c", "d", "e"};
    }
    void reorderByDragging() {
        QFETCH(QList<int>, selected);
        QFETCH(int, dropY);
        QFETCH(QStringList, order);
        PlaylistDocument doc(prefs());
        SegmentsList list(&doc);
        list.resize(400, 500);
        // The list is shown so rows have geometry and a drop position maps to a row.
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        loadTitles(&list, {"a", "b", "c", "d", "e"});
        select(&list, selected);
        auto* mime = new QMimeData;
        // The payload is the address of the list the rows came from; the list reorders only its
        // own rows.
        mime->setData(SegmentsList::RowsMimeType, QByteArray::number(quintptr(&list)));
        drop(&list, mime, QPoint(150, dropY));
        delete mime;
        QCOMPARE(titles(doc.Playlist()), order);
        // The moved rows stay selected, and the new order is stored.
        QCOMPARE(doc.SelectedRows().size(), selected.size());
        QCOMPARE(savedPlaylist(), doc.Playlist()->PlaylistText());
    }

    void rowsOfAnotherListAreRefused() {
        PlaylistDocument doc(prefs()), otherDoc(prefs());
        SegmentsList list(&doc), other(&otherDoc);
        loadTitles(&list, {"a", "b"});
        select(&list, {0});
        auto* mime = new QMimeData;
        // The payload names the other list, so the drop is refused and a, b keep their order.
        mime->setData(SegmentsList::RowsMimeType, QByteArray::number(quintptr(&other)));
        drop(&list, mime, QPoint(10, 60));
        delete mime;
        QCOMPARE(titles(doc.Playlist()), (QStringList{"a", "b"}));
    }

    // Reordering goes off when focus leaves and comes back 333 ms after focus returns, so the
    // click that focuses the list cannot drag.
    void reorderFollowsFocus() {
        PlaylistDocument doc(prefs());
        SegmentsList list(&doc);
        // A newly built list allows reordering before any focus event.
        QVERIFY(list.ReorderingAllowed());
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(&list, &out);
        QVERIFY(!list.ReorderingAllowed());
        QElapsedTimer clock;
        clock.start();
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(&list, &in);
        QVERIFY(!list.ReorderingAllowed());
        QTRY_VERIFY_WITH_TIMEOUT(list.ReorderingAllowed(), 2000);
        // The switch back must not happen before 333 ms have passed since focus came back.
        QVERIFY(clock.elapsed() >= 333);
        QApplication::sendEvent(&list, &out);
        QApplication::sendEvent(&list, &in);
        // Focus leaves again while the switch is pending, so its timer stops and reordering stays
        // off.
        QApplication::sendEvent(&list, &out); // leaving again stops the pending switch
        QVERIFY(!list.findChild<QTimer*>("AllowReorderTimer")->isActive());
        QVERIFY(!list.ReorderingAllowed());
    }
};

REELMONT_TEST_MAIN(TestSegmentsList)
#include "tst_SegmentsList.moc"
