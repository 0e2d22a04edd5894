#include "EditorFixture.h"
#include "support/TestMain.h"

#include "base/OpeningHours.h"
#include "editor/OpeningHoursDialog.h"
#include "editor/OpeningHoursRow.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>

using namespace EditorFixture;
using namespace Qt::StringLiterals;

namespace {

const QStringList Days = {u"Monday"_s, u"Tuesday"_s,  u"Wednesday"_s, u"Thursday"_s,
                          u"Friday"_s, u"Saturday"_s, u"Sunday"_s};

template <typename T> T* control(QWidget* dialog, const QString& name) {
    T* found = dialog->findChild<T*>(name);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}

// What a person reads in a weekday's row: "closed", or its periods with their notes, e.g.
// "08:00-12:00, 13:00-17:00" or "16:00-01:00 (next day)".
QString rowText(QWidget* dialog, const QString& day) {
    if (control<QCheckBox>(dialog, day + u"Closed"_s)->isChecked())
        return u"closed"_s;
    QStringList periods;
    for (int period = 1; period <= OpeningHoursRow::Periods; ++period) {
        const QString n = QString::number(period);
        if (period > 1 && !control<QCheckBox>(dialog, day + u"Period"_s + n)->isChecked())
            continue;
        QString text =
            control<QTimeEdit>(dialog, day + u"From"_s + n)->time().toString(u"HH:mm"_s) + u"-"_s +
            control<QTimeEdit>(dialog, day + u"To"_s + n)->time().toString(u"HH:mm"_s);
        const QString note = control<QLabel>(dialog, day + u"NextDay"_s + n)->text();
        if (!note.isEmpty())
            text += u" "_s + note;
        periods << text;
    }
    return periods.join(u", "_s);
}

// On the box itself: a check box in a column is wider than its words.
void tick(QCheckBox* box) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

QStringList rowTexts(QWidget* dialog) {
    QStringList rows;
    for (const QString& day : Days)
        rows << rowText(dialog, day);
    return rows;
}

} // namespace

// File > Opening Hours: the weekday rows, the text, OK and Cancel, and the TV switch.
class OpeningHoursDialogTest : public QObject {
    Q_OBJECT

    QPointer<OpeningHoursDialog> mDialog;

    OpeningHoursDialog* openDialog() {
        mDialog = new OpeningHoursDialog(prefs(), nullptr);
        mDialog->show();
        if (!QTest::qWaitForWindowExposed(mDialog))
            qFatal("the hours dialog did not show");
        return mDialog;
    }
    QString text() const { return control<QLineEdit>(mDialog, u"HoursText"_s)->text(); }
    QPushButton* ok() const { return control<QPushButton>(mDialog, u"OkButton"_s); }
    QString message() const { return control<QLabel>(mDialog, u"HoursMessage"_s)->text(); }
    void typeText(const QString& typed) {
        QLineEdit* field = control<QLineEdit>(mDialog, u"HoursText"_s);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, typed);
    }
    void setTimes(const QString& day, int period, QTime from, QTime to) {
        const QString n = QString::number(period);
        control<QTimeEdit>(mDialog, day + u"From"_s + n)->setTime(from);
        control<QTimeEdit>(mDialog, day + u"To"_s + n)->setTime(to);
    }

private slots:
    void init() { freshPrefs(); }
    void cleanup() {
        if (mDialog)
            mDialog->close();
        QTRY_VERIFY(mDialog.isNull());
        closeAll();
    }

    // Each change of a row writes the whole schedule as text at once, equal days grouped.
    void rowsWriteTheText() {
        openDialog();
        QCheckBox* always = control<QCheckBox>(mDialog, u"AlwaysOpenCheck"_s);
        QVERIFY(always->isChecked());
        QCOMPARE(text(), QString());
        QVERIFY(!control<QWidget>(mDialog, u"MondayRow"_s)->isEnabled());

        tick(always);
        QVERIFY(control<QWidget>(mDialog, u"MondayRow"_s)->isEnabled());
        QCOMPARE(text(), u"Mo-Fr 08:00-18:00"_s);

        tick(control<QCheckBox>(mDialog, u"SaturdayClosed"_s));
        setTimes(u"Saturday"_s, 1, QTime(8, 0), QTime(12, 0));
        setTimes(u"Monday"_s, 1, QTime(7, 30), QTime(18, 0));
        QCOMPARE(text(), u"Mo 07:30-18:00; Tu-Fr 08:00-18:00; Sa 08:00-12:00"_s);
        for (const QString& day : Days.mid(1, 4))
            setTimes(day, 1, QTime(7, 30), QTime(18, 0));
        QCOMPARE(text(), u"Mo-Fr 07:30-18:00; Sa 08:00-12:00"_s);

        // A second period each weekday: a lunch break.
        for (const QString& day : Days.mid(0, 5)) {
            tick(control<QCheckBox>(mDialog, day + u"Period2"_s));
            setTimes(day, 1, QTime(8, 0), QTime(12, 0));
            setTimes(day, 2, QTime(13, 0), QTime(17, 0));
        }
        QCOMPARE(text(), u"Mo-Fr 08:00-12:00,13:00-17:00; Sa 08:00-12:00"_s);

        // A late clinic ends after midnight, and the row says so.
        tick(control<QCheckBox>(mDialog, u"ThursdayPeriod2"_s));
        setTimes(u"Thursday"_s, 1, QTime(16, 0), QTime(1, 0));
        QCOMPARE(rowText(mDialog, u"Thursday"_s), u"16:00-01:00 (next day)"_s);
        QCOMPARE(text(), u"Mo-We,Fr 08:00-12:00,13:00-17:00; Th 16:00-01:00; Sa 08:00-12:00"_s);
        tick(control<QCheckBox>(mDialog, u"SaturdayClosed"_s));
        QVERIFY(!control<QTimeEdit>(mDialog, u"SaturdayFrom1"_s)->isEnabled());
        QCOMPARE(text(), u"Mo-We,Fr 08:00-12:00,13:00-17:00; Th 16:00-01:00"_s);
        QVERIFY(ok()->isEnabled());

        // A period of no length cannot be written: the row says which day, OK waits.
        setTimes(u"Thursday"_s, 1, QTime(10, 0), QTime(10, 0));
        QVERIFY(message().startsWith(u"Thursday: "_s));
        QVERIFY(!ok()->isEnabled());
        setTimes(u"Thursday"_s, 1, QTime(0, 0), QTime(0, 0)); // the whole day may
        QCOMPARE(rowText(mDialog, u"Thursday"_s), u"00:00-00:00 (all day)"_s);
        QCOMPARE(text(), u"Mo-We,Fr 08:00-12:00,13:00-17:00; Th 00:00-24:00"_s);
        QVERIFY(ok()->isEnabled());

        // Closed every day is a schedule too, not "always open".
        for (const QString& day : Days) {
            QCheckBox* closed = control<QCheckBox>(mDialog, day + u"Closed"_s);
            if (!closed->isChecked())
                tick(closed);
        }
        QCOMPARE(text(), u"Mo-Su off"_s);
        tick(always);
        QCOMPARE(text(), QString());
    }

    // Typed text that cannot be read says where, as the reader does, and OK stays refused until
    // it reads; then the rows follow the text.
    void badTextSaysWhere_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("unknown day") << u"Mx 08:00-12:00"_s;
        QTest::newRow("dot for colon") << u"Mo-Fr 08:00-12:00; Sa 8.00-12:00"_s;
        QTest::newRow("unfinished") << u"Mo-Fr 08:00-"_s;
        QTest::newRow("missing separator") << u"Mo 08:00-12:00 Tu 13:00-14:00"_s;
    }
    void badTextSaysWhere() {
        QFETCH(QString, typed);
        prefs().Set(PrefKey::OpeningHours, u"Mo-Fr 07:30-18:00"_s);
        openDialog();
        typeText(typed);
        const Outcome<OpeningHours> read = OpeningHours::Parse(typed);
        QVERIFY(!read.Ok());
        QCOMPARE(message(), read.Error());
        QVERIFY(message().startsWith(u"Rule "_s));
        QVERIFY(!ok()->isEnabled());
        QTest::mouseClick(ok(), Qt::LeftButton);
        QTest::keyClick(control<QLineEdit>(mDialog, u"HoursText"_s), Qt::Key_Return);
        QVERIFY(mDialog && mDialog->isVisible());
        QCOMPARE(prefs().Get(PrefKey::OpeningHours).toString(), u"Mo-Fr 07:30-18:00"_s);

        typeText(u"Mo-Fr 08:00-12:00,13:00-17:00"_s);
        QCOMPARE(message(), QString());
        QVERIFY(ok()->isEnabled());
        QCOMPARE(rowText(mDialog, u"Tuesday"_s), u"08:00-12:00, 13:00-17:00"_s);
        QCOMPARE(rowText(mDialog, u"Saturday"_s), u"closed"_s);
    }

    // A stored text that cannot be read (edited by hand) is shown with where it stops; the rows
    // or "Always open" replace it.
    void unreadableStoredText() {
        prefs().Set(PrefKey::OpeningHours, u"Mo-Fr 8-18"_s);
        openDialog();
        QCOMPARE(text(), u"Mo-Fr 8-18"_s);
        QCOMPARE(message(), OpeningHours::Parse(u"Mo-Fr 8-18"_s).Error());
        QVERIFY(!ok()->isEnabled());
        tick(control<QCheckBox>(mDialog, u"SundayClosed"_s));
        QCOMPARE(text(), u"Mo-Fr,Su 08:00-18:00"_s);
        QVERIFY(ok()->isEnabled());
    }

    // OK stores the hours and the TV switch; Cancel leaves both; the next opening shows them.
    void okStoresCancelDoesNot() {
        openDialog();
        typeText(u"Mo-Th 16:00-01:00"_s);
        tick(control<QCheckBox>(mDialog, u"TvCecCheck"_s));
        QTest::mouseClick(control<QPushButton>(mDialog, u"CancelButton"_s), Qt::LeftButton);
        QTRY_VERIFY(mDialog.isNull());
        QVERIFY(!prefs().HasValue(PrefKey::OpeningHours));
        QVERIFY(!prefs().HasValue(PrefKey::TvCec));

        openDialog();
        QCOMPARE(text(), QString());
        QVERIFY(!control<QCheckBox>(mDialog, u"TvCecCheck"_s)->isChecked()); // off by default
        typeText(u"Mo-Th 16:00-01:00"_s);
        tick(control<QCheckBox>(mDialog, u"TvCecCheck"_s));
        QTest::mouseClick(ok(), Qt::LeftButton);
        QTRY_VERIFY(mDialog.isNull());
        QCOMPARE(prefs().Get(PrefKey::OpeningHours), QVariant(u"Mo-Th 16:00-01:00"_s));
        QCOMPARE(prefs().Get(PrefKey::TvCec), QVariant(true));

        openDialog();
        QCOMPARE(text(), u"Mo-Th 16:00-01:00"_s);
        QVERIFY(!control<QCheckBox>(mDialog, u"AlwaysOpenCheck"_s)->isChecked());
        QCOMPARE(rowText(mDialog, u"Monday"_s), u"16:00-01:00 (next day)"_s);
        QCOMPARE(rowText(mDialog, u"Friday"_s), u"closed"_s);
        QVERIFY(control<QCheckBox>(mDialog, u"TvCecCheck"_s)->isChecked());

        // Back to always open: the empty text.
        tick(control<QCheckBox>(mDialog, u"AlwaysOpenCheck"_s));
        tick(control<QCheckBox>(mDialog, u"TvCecCheck"_s));
        QTest::mouseClick(ok(), Qt::LeftButton);
        QTRY_VERIFY(mDialog.isNull());
        QCOMPARE(prefs().Get(PrefKey::OpeningHours), QVariant(QString()));
        QCOMPARE(prefs().Get(PrefKey::TvCec), QVariant(false));
    }

    // The stored text fills the rows as it is, without being rewritten.
    void storedTextFillsTheRows_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("rows");
        const QString closed = u"closed"_s;
        const QString day = u"07:30-18:00"_s;
        QTest::newRow("week and Saturday morning")
            << u"Mo-Fr 07:30-18:00; Sa 08:00-12:00"_s
            << QStringList{day, day, day, day, day, u"08:00-12:00"_s, closed};
        const QString split = u"08:00-12:00, 13:00-17:00"_s;
        QTest::newRow("lunch break")
            << u"Mo-Fr 08:00-12:00,13:00-17:00"_s
            << QStringList{split, split, split, split, split, closed, closed};
        const QString late = u"16:00-01:00 (next day)"_s;
        QTest::newRow("late clinic") << u"Mo-Th 16:00-01:00"_s
                                     << QStringList{late, late, late, late, closed, closed, closed};
        QTest::newRow("written by hand")
            << u"mo-fr 08:00-18:00 ; we off"_s
            << QStringList{u"08:00-18:00"_s, u"08:00-18:00"_s, closed, u"08:00-18:00"_s,
                           u"08:00-18:00"_s, closed,           closed};
    }
    void storedTextFillsTheRows() {
        QFETCH(QString, stored);
        QFETCH(QStringList, rows);
        prefs().Set(PrefKey::OpeningHours, stored);
        openDialog();
        QCOMPARE(rowTexts(mDialog), rows);
        QCOMPARE(text(), stored);
        QCOMPARE(message(), QString());
        QVERIFY(ok()->isEnabled());
        QTest::mouseClick(ok(), Qt::LeftButton);
        QTRY_VERIFY(mDialog.isNull());
        QCOMPARE(prefs().Get(PrefKey::OpeningHours), QVariant(stored));
    }

    // More periods a day than the rows hold: the text stays the way to change them.
    void textTheRowsCannotShow() {
        const QString three = u"Mo-Fr 08:00-10:00,11:00-13:00,14:00-18:00"_s;
        prefs().Set(PrefKey::OpeningHours, three);
        openDialog();
        QVERIFY(!control<QWidget>(mDialog, u"MondayRow"_s)->isEnabled());
        QVERIFY(message().contains(u"in the text"_s));
        QCOMPARE(text(), three);
        QVERIFY(ok()->isEnabled());
        // Typed back into what the rows can show, the rows take over again.
        typeText(u"Mo-Fr 08:00-10:00,14:00-18:00"_s);
        QVERIFY(control<QWidget>(mDialog, u"MondayRow"_s)->isEnabled());
        QCOMPARE(rowText(mDialog, u"Friday"_s), u"08:00-10:00, 14:00-18:00"_s);
        QCOMPARE(message(), QString());
    }

    // The File item opens one dialog over the main window, however often it is chosen.
    void fileMenuOpensIt() {
        MainWindow* w = openMainWindow();
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QAction* item = windows().menu().Item(MenuItem::FileOpeningHours);
        QTRY_VERIFY(item->isEnabled());
        item->trigger();
        mDialog = w->findChild<OpeningHoursDialog*>();
        QVERIFY(mDialog);
        QVERIFY(mDialog->isVisible());
        QCOMPARE(mDialog->windowModality(), Qt::WindowModal);
        item->trigger();
        QCOMPARE(w->findChildren<OpeningHoursDialog*>().size(), 1);
    }
};

REELMONT_TEST_MAIN(OpeningHoursDialogTest)
#include "tst_OpeningHoursDialog.moc"
