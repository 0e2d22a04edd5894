// A marketing row's QR link: the dialog draws the code it will make (read back with zbar), and
// the link can be changed later from the row's context menu, as a change that can be undone.
#include "EditorFixture.h"
#include "support/AlertCapture.h"
#include "support/TestMain.h"

#include "../playback/ZbarDecode.h"
#include "choosers/QRHyperlinkWindow.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QUndoStack>

using namespace EditorFixture;

class TestQRLinkEdit : public QObject {
    Q_OBJECT

    static QAction* menuItem(QMenu* menu, const QString& text) {
        for (QAction* a : menu->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    static QAction* undoItem() { return windows().menu().Item(MenuItem::EditUndo); }

private slots:
    void initTestCase() { FileTypes::Register(); }
    void init() { freshPrefs(); }
    void cleanup() { closeAll(); }

    // The code shown is the one the link makes, in the row's colours; nothing is shown, and OK
    // stays greyed, while the link is empty.
    void dialogShowsTheCode() {
        prefs().Set(PrefKey::Playlist, "3\toffer\t\tOffer\t100\t1\t0.8\t0.6\t0.15\t#1E3B48\t#FFD400"
                                       "\thttps://old.example/");
        MainWindow* w = openMainWindow();
        w->show();
        w->Document()->SelectRow(0);
        QPointer<QRHyperlinkWindow> dialog = new QRHyperlinkWindow(w->Document(), w);
        dialog->open();
        QVERIFY(dialog->CodePreview()->pixmap().isNull());
        QVERIFY(!dialog->PushButton2()->isEnabled());
        QTest::keyClicks(dialog->TextField1(), "https://smile.example/club?ref=tv");
        QVERIFY(dialog->PushButton2()->isEnabled());
        const QImage shown = dialog->CodePreview()->pixmap().toImage();
        QVERIFY(!shown.isNull());
        QCOMPARE(ZbarDecode(shown), QStringList{"https://smile.example/club?ref=tv"});
        QCOMPARE(QColor(shown.pixel(1, 1)), QColor(0xFF, 0xD4, 0x00)); // the row's background
        // Too long for any QR code: said in words, and refused.
        dialog->TextField1()->setText(QString(8000, 'a'));
        QVERIFY(dialog->CodePreview()->pixmap().isNull());
        QCOMPARE(dialog->CodePreview()->text(), "This link is too long for a QR code.");
        QVERIFY(!dialog->PushButton2()->isEnabled());
        dialog->reject();
    }

    // "Edit QR Link..." opens the dialog with the row's link; OK changes it as one step of its
    // own that Undo takes back. Rows without a link keep the item greyed.
    void editLinkLaterAndUndo() {
        AlertCapture capture;
        prefs().Set(
            PrefKey::Playlist,
            "1\tedu\t\tEdu\t100\n"
            "3\toffer\t\tOffer\t100\t1\t0.8\t0.6\t0.15\t#000000\t#FFFFFF\thttps://old.example/\n"
            "3\twifi\t\tWi-Fi\t100\t2\t0.8\t0.6\t0.15\t#000000\t#FFFFFF\tWIFI:T:nopass;S:G;;");
        MainWindow* w = openMainWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        PlaylistDocument* doc = w->Document();
        SegmentsList* list = w->segmentsList();
        for (int row : {0, 2}) {
            doc->SelectRow(row);
            std::unique_ptr<QMenu> menu(list->ConstructContextualMenu(list));
            QAction* item = menuItem(menu.get(), "Edit QR Link...");
            QVERIFY(item);
            QVERIFY(!item->isEnabled());
        }
        doc->SelectRow(1);
        const int steps = doc->UndoStack()->count();
        std::unique_ptr<QMenu> menu(list->ConstructContextualMenu(list));
        QAction* item = menuItem(menu.get(), "Edit QR Link...");
        QVERIFY(item && item->isEnabled());
        item->trigger();
        QPointer<QRHyperlinkWindow> dialog;
        QTRY_VERIFY((dialog = w->findChild<QRHyperlinkWindow*>()) && dialog->isVisible());
        QCOMPARE(dialog->TextField1()->text(), "https://old.example/");
        QVERIFY(dialog->PushButton2()->isEnabled());
        QVERIFY(!dialog->CodePreview()->pixmap().isNull());
        dialog->TextField1()->clear();
        QVERIFY(!dialog->PushButton2()->isEnabled());
        QTest::keyClicks(dialog->TextField1(), "https://new.example/");
        QTest::keyClick(dialog->TextField1(), Qt::Key_Return);
        QTRY_VERIFY(!dialog);

        QCOMPARE(doc->Playlist()->Cell(1, Segment::QRText), "https://new.example/");
        QCOMPARE(doc->UndoStack()->count(), steps + 1);
        QVERIFY(prefs().Get(PrefKey::Playlist).toString().contains("https://new.example/"));
        w->activateWindow();
        list->setFocus();
        QTRY_VERIFY(undoItem()->isEnabled());
        QCOMPARE(undoItem()->text(), "&Undo Edit QR Link");
        undoItem()->trigger();
        QCOMPARE(doc->Playlist()->Cell(1, Segment::QRText), "https://old.example/");
        QCOMPARE(doc->SelectedRow(), 1);
        QVERIFY(prefs().Get(PrefKey::Playlist).toString().contains("https://old.example/"));
        doc->UndoStack()->redo();
        QCOMPARE(doc->Playlist()->Cell(1, Segment::QRText), "https://new.example/");
        QVERIFY(capture.alerts().isEmpty());
    }
};

REELMONT_TEST_MAIN(TestQRLinkEdit)
#include "tst_QRLinkEdit.moc"
