#include "playback/OpeningRules.h"

#include <QtTest>

using OpeningRules::Act;
using OpeningRules::Showing;

Q_DECLARE_METATYPE(Showing)
Q_DECLARE_METATYPE(Act)

// What automatic playback does at each change of the hours, for everything the playback window
// may show: an automatic programme keeps to the hours, a black window gives way at the opening,
// a programme started by hand is left alone.
class OpeningRulesTest : public QObject {
    Q_OBJECT

private slots:
    void changesOfTheHours_data() {
        QTest::addColumn<Showing>("now");
        QTest::addColumn<bool>("autoplay");
        QTest::addColumn<Act>("atOpening");
        QTest::addColumn<Act>("atClosing");
        QTest::addColumn<bool>("prepares");
        QTest::addColumn<bool>("sleeps");
        QTest::newRow("main window, automatic playback on")
            << Showing::Nothing << true << Act::StartProgramme << Act::Nothing << true << false;
        QTest::newRow("main window, automatic playback off")
            << Showing::Nothing << false << Act::Nothing << Act::Nothing << false << false;
        QTest::newRow("black") << Showing::Black << true << Act::StartProgramme << Act::Nothing
                               << true << true;
        // Turned off while the black window was up: the opening still ends it.
        QTest::newRow("black, automatic playback off since")
            << Showing::Black << false << Act::StartProgramme << Act::Nothing << true << true;
        QTest::newRow("automatic programme")
            << Showing::Automatic << true << Act::Nothing << Act::ShowBlack << false << false;
        QTest::newRow("programme by hand")
            << Showing::ByHand << true << Act::Nothing << Act::Nothing << false << false;
        QTest::newRow("programme by hand, automatic playback off")
            << Showing::ByHand << false << Act::Nothing << Act::Nothing << false << false;
    }
    void changesOfTheHours() {
        QFETCH(Showing, now);
        QFETCH(bool, autoplay);
        QFETCH(Act, atOpening);
        QFETCH(Act, atClosing);
        QFETCH(bool, prepares);
        QFETCH(bool, sleeps);
        QCOMPARE(OpeningRules::AtOpening(now, autoplay), atOpening);
        QCOMPARE(OpeningRules::AtClosing(now), atClosing);
        QCOMPARE(OpeningRules::PrepareBeforeOpening(now, autoplay), prepares);
        QCOMPARE(OpeningRules::DisplaySleeps(now), sleeps);
    }

    // Automatic playback (at start, or at an opening): black outside the hours, never over a
    // programme, and a black window only once the practice is open.
    void automaticStart_data() {
        QTest::addColumn<Showing>("now");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("due");
        QTest::newRow("nothing, open") << Showing::Nothing << true << true;
        QTest::newRow("nothing, closed") << Showing::Nothing << false << true;
        QTest::newRow("black, open") << Showing::Black << true << true;
        QTest::newRow("black, closed") << Showing::Black << false << false;
        QTest::newRow("automatic programme") << Showing::Automatic << true << false;
        QTest::newRow("programme by hand, open") << Showing::ByHand << true << false;
        QTest::newRow("programme by hand, closed") << Showing::ByHand << false << false;
    }
    void automaticStart() {
        QFETCH(Showing, now);
        QFETCH(bool, open);
        QFETCH(bool, due);
        QCOMPARE(OpeningRules::AutomaticStartDue(now, open), due);
        QCOMPARE(OpeningRules::AutomaticStart(open), open ? Showing::Automatic : Showing::Black);
    }
};

QTEST_GUILESS_MAIN(OpeningRulesTest)
#include "tst_OpeningRules.moc"
