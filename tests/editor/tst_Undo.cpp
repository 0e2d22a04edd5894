/*
 * Each data row of undoRedoEachKind applies one Change to a four-row playlist in an active main
 * window, then goes back and forward through the Edit menu's Undo and Redo items. At each step it
 * checks the rows, the selection, the stored playlist and the item texts. open() sets the
 * selection and then clears the undo stack, so the stack holds only the case's own change.
 * keysAndOtherWindows builds a two-step history, walks it with Ctrl+Z and Ctrl+Shift+Z, and shows
 * that the Edit menu follows whichever window is active.
 */
#include "EditorFixture.h"
#include "support/TestMain.h"

#include "editor/MovieFileIntake.h"
#include "widgets/FileDialog.h"

#include <QAction>
#include <QLineEdit>
#include <QMimeData>
#include <QUndoStack>
#include <QVBoxLayout>
#include <functional>

using namespace EditorFixture;

// One change of the playlist, made as the user makes it.
using Change = std::function<void(MainWindow*, const QTemporaryDir&)>;
// Registers the std::function type so it can be a QTest data column for addColumn and QFETCH.
Q_DECLARE_METATYPE(Change)

// Every kind of playlist change taken back and done again from the Edit menu, with the rows,
// the selection and the stored playlist following each step.
class TestUndo : public QObject {
    Q_OBJECT

    QTemporaryDir mDir;

    // The name is compared by content through QByteArray; "EditUndo" gives the Undo item and any
    // other name gives Redo.
    static QAction* item(const char* name) {
        return windows().menu().Item(name == QByteArray("EditUndo") ? MenuItem::EditUndo
                                                                    : MenuItem::EditRedo);
    }
    static QString saved() { return prefs().Get(PrefKey::Playlist).toString(); }

    // The main window, active, showing `rows` with `selected` selected and no history yet.
    MainWindow* open(const QString& rows, const QList<int>& selected) {
        prefs().Set(PrefKey::Playlist, rows);
        MainWindow* w = openMainWindow();
        w->show();
        w->activateWindow();
        // Returns null rather than failing here, so the caller's QVERIFY(w) stops the case.
        if (!QTest::qWaitForWindowActive(w))
            return nullptr;
        // The list gets focus so the Edit menu acts on the playlist's history rather than on a
        // text field's.
        w->findChild<SegmentsList*>("SegmentsList")->setFocus();
        PlaylistDocument* doc = w->Document();
        doc->SelectNone();
        for (int r : selected)
            doc->Selection()->select(doc->Playlist()->index(r, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Setting the selection must come before clearing, so that neither opening nor selecting
        // leaves a step behind.
        doc->UndoStack()->clear();
        return w;
    }

    QString rows() const {
        // Four kind-1 rows titled A to D, each at volume 100.
        return QStringList{"1\ta\t\tA\t100", "1\tb\t\tB\t100", "1\tc\t\tC\t100", "1\td\t\tD\t100"}
            .join('\n');
    }

private slots:
    void initTestCase() { FileTypes::Register(); }
    void init() { freshPrefs(); }
    void cleanup() { closeAll(); }

    void undoRedoEachKind_data() {
        // name is the step's text as shown after "&Undo " and "&Redo "; selected and selectedAfter
        // are the selections before and after the change.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QList<int>>("selectedAfter");
        QTest::addColumn<Change>("change");

        // A replacement playlist used by the load, import and handed-over cases.
        const QString other = "2\tdQw4w9WgXcQ\t\tTour\t100\n\n1\tx\t\tX\t100";
        QTest::newRow("chooser add, QR text set after it")
            << "Add" << QList<int>{1} << QList<int>{4} << Change([](MainWindow* w, auto&) {
                   // The append and the QR text set after it must still count as one step named
                   // Add, with the new row 4 selected.
                   w->Document()->AppendSegment(Segment::FromCells({"3", "offer", "", "Offer"}));
                   w->Document()->SetSelectedCell(Segment::QRText, "https://example.com");
               });
        QTest::newRow("add file") << "Add" << QList<int>{} << QList<int>{4}
                                  << Change([](MainWindow* w, auto& dir) {
                                         // The queued path is what the file dialog returns when
                                         // AddFile opens it.
                                         FileDialog::PushAnswer(realMovie(dir, "Smile.mp4"));
                                         w->AddFile();
                                     });
        // Two files from one drop become rows 4 and 5 in one step, and row 5, the last one added,
        // ends up selected.
        QTest::newRow("two files dropped, one step")
            << "Add" << QList<int>{0} << QList<int>{5} << Change([](MainWindow* w, auto& dir) {
                   auto* mime = new QMimeData;
                   mime->setUrls({QUrl::fromLocalFile(realMovie(dir, "One.mp4")),
                                  QUrl::fromLocalFile(realMovie(dir, "Two.mov"))});
                   auto* list = w->findChild<SegmentsList*>("SegmentsList");
                   QDragEnterEvent enter({5, 5}, Qt::CopyAction, mime, Qt::LeftButton, {});
                   QApplication::sendEvent(list->viewport(), &enter);
                   QDropEvent drop({5, 5}, Qt::CopyAction, mime, Qt::LeftButton, {});
                   QApplication::sendEvent(list->viewport(), &drop);
                   delete mime;
               });
        QTest::newRow("delete several")
            << "Delete" << QList<int>{1, 3} << QList<int>{}
            << Change([](MainWindow* w, auto&) { w->Document()->RemoveSelectedRows(); });
        QTest::newRow("duplicate")
            << "Duplicate" << QList<int>{1} << QList<int>{2}
            << Change([](MainWindow* w, auto&) { w->Document()->DuplicateSelectedRow(); });
        QTest::newRow("move to the end")
            << "Move" << QList<int>{0, 2} << QList<int>{2, 3}
            << Change([](MainWindow* w, auto&) { w->Document()->MoveSelectedRowsTo(4); });
        QTest::newRow("move up") << "Move" << QList<int>{3} << QList<int>{0}
                                 << Change([](MainWindow* w, auto&) {
                                        // D moves to the top and stays selected as row 0.
                                        w->Document()->MoveSelectedRowsTo(0);
                                    });
        QTest::newRow("premade or cloud playlist")
            << "Load Playlist" << QList<int>{2} << QList<int>{}
            << Change([other](MainWindow* w, auto&) { w->Document()->ReplacePlaylist(other); });
        QTest::newRow("import") << "Import Playlist" << QList<int>{2} << QList<int>{}
                                << Change([other](MainWindow* w, auto& dir) {
                                       QFile f(dir.filePath("in.rmpl"));
                                       QVERIFY(f.open(QIODevice::WriteOnly));
                                       f.write(other.toUtf8());
                                       f.close();
                                       FileDialog::PushAnswer(f.fileName());
                                       w->Document()->ImportPlaylist();
                                   });
        QTest::newRow("document handed over")
            << "Open Playlist" << QList<int>{0} << QList<int>{}
            << Change([other](MainWindow* w, auto& dir) {
                   QFile f(dir.filePath("handed.rmpl"));
                   QVERIFY(f.open(QIODevice::WriteOnly));
                   f.write(other.toUtf8());
                   f.close();
                   // OpenHandedOver reports success as a bool, checked here.
                   QVERIFY(w->Document()->OpenHandedOver(f.fileName()));
               });
    }

    void undoRedoEachKind() {
        QFETCH(QString, name);
        QFETCH(QList<int>, selected);
        QFETCH(QList<int>, selectedAfter);
        QFETCH(Change, change);
        // Each case gets its own directory, so files from one data row are not seen by the next.
        QTemporaryDir dir;
        MainWindow* w = open(rows(), selected);
        QVERIFY(w);
        PlaylistDocument* doc = w->Document();
        // Undo starts disabled because open() cleared the history.
        QVERIFY(!item("EditUndo")->isEnabled());
        const QString before = doc->PlaylistText();

        change(w, dir);
        // Movie files join once the player has looked at them.
        QTRY_VERIFY_WITH_TIMEOUT(!w->segmentsList()->Intake()->IsBusy(), 30000);
        const QString after = doc->PlaylistText();
        QVERIFY(after != before);
        QCOMPARE(doc->SelectedRows(), selectedAfter);
        // A count of one shows the whole change is one step, even where it made several calls.
        QCOMPARE(doc->UndoStack()->count(), 1); // one user action, one step
        QVERIFY(item("EditUndo")->isEnabled());
        QCOMPARE(item("EditUndo")->text(), "&Undo " + name);
        QVERIFY(!item("EditRedo")->isEnabled());

        item("EditUndo")->trigger();
        QCOMPARE(doc->PlaylistText(), before);
        QCOMPARE(saved(), before);
        // Undo brings the selection back as well as the rows and the stored text.
        QCOMPARE(doc->SelectedRows(), selected);
        QVERIFY(!item("EditUndo")->isEnabled());
        QVERIFY(item("EditRedo")->isEnabled());
        QCOMPARE(item("EditRedo")->text(), "&Redo " + name);

        item("EditRedo")->trigger();
        QCOMPARE(doc->PlaylistText(), after);
        QCOMPARE(saved(), after);
        QCOMPARE(doc->SelectedRows(), selectedAfter);
        QCOMPARE(item("EditUndo")->text(), "&Undo " + name);
        // With nothing left to redo, the item shows its bare text.
        QCOMPARE(item("EditRedo")->text(), "&Redo");
    }

    // Several steps back with the keys, then forward; a text field elsewhere keeps its own undo.
    void keysAndOtherWindows() {
        MainWindow* w = open(rows(), {0});
        QVERIFY(w);
        PlaylistDocument* doc = w->Document();
        const QString before = doc->PlaylistText();
        // Two steps are built: Delete removes A, then row 1 is duplicated, so Duplicate is the
        // newest step.
        doc->RemoveSelectedRows();
        doc->SelectRow(1);
        doc->DuplicateSelectedRow();
        const QString after = doc->PlaylistText();
        auto* list = w->findChild<SegmentsList*>("SegmentsList");
        // The first Ctrl+Z takes back Duplicate, leaving Delete as the next step to undo.
        QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(item("EditUndo")->text(), "&Undo Delete");
        QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(doc->PlaylistText(), before);
        QVERIFY(!item("EditUndo")->isEnabled());
        // Two redos restore both steps in order, and the result is stored too.
        QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(doc->PlaylistText(), after);
        QCOMPARE(saved(), after);

        // A chooser's text field: its own history, never the playlist's.
        QWidget chooser;
        auto* layout = new QVBoxLayout(&chooser);
        auto* field = new QLineEdit(&chooser);
        layout->addWidget(field);
        chooser.show();
        chooser.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&chooser));
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        // With the field focused in the active chooser, the menu shows the field's empty history:
        // a bare, disabled Undo.
        QTRY_COMPARE(item("EditUndo")->text(), "&Undo");
        QVERIFY(!item("EditUndo")->isEnabled());
        // Triggering it leaves the playlist exactly as it was.
        item("EditUndo")->trigger();
        QCOMPARE(doc->PlaylistText(), after);

        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        // Back in the main window the menu offers the playlist's newest step again.
        QTRY_COMPARE(item("EditUndo")->text(), "&Undo Duplicate");
    }
};

REELMONT_TEST_MAIN(TestUndo)
#include "tst_Undo.moc"
