#include "base/Prefs.h"
#include "base/ServiceSettings.h"
#include "choosers/ChooseYouTubeWindow.h"
#include "editor/MainWindow.h"
#include "playlist/PlaylistDocument.h"
#include "playlist/PlaylistModel.h"
#include "support/AlertCapture.h"
#include "support/DemoService.h"
#include "support/OpenWindow.h"
#include "support/TestMain.h"
#include "support/TestWindows.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

// The YouTube link chooser against the stand-in's oEmbed answer, over real HTTPS.
class ChooseYouTubeWindowTest : public QObject {
    Q_OBJECT
    DemoService mService;
    TestWindows mWindows{mService.context()};
    PlaylistDocument* mList = nullptr;
    QPointer<ChooseYouTubeWindow> mChooser;

    QLabel* label() const { return mChooser->findChild<QLabel*>(u"Label1"_s); }
    QLineEdit* field() const { return mChooser->findChild<QLineEdit*>(u"TextField1"_s); }
    QPushButton* ok() const { return mChooser->findChild<QPushButton*>(u"PushButton2"_s); }
    QWidget* wheel() const { return mChooser->findChild<QWidget*>(u"ProgressWheel1"_s); }
    QStringList lookups() { return mService.requestedPaths(u"/oembed"_s); }
    QColor labelColour() const { return label()->palette().color(QPalette::WindowText); }
    static QColor red() { return QColor(0xFF, 0x11, 0x00); }

    void paste(const QString& text) {
        field()->selectAll();
        QTest::keyClicks(field(), text);
    }
    // Waits for the look-up of the current text to settle (wheel hidden again).
    bool settled() {
        QDeadlineTimer deadline(10000);
        while (mChooser && wheel()->isVisible() && !deadline.hasExpired())
            QTest::qWait(20);
        return !mChooser || !wheel()->isVisible();
    }

private slots:
    void initTestCase() {
        QVERIFY2(mService.start(QDir::homePath()), qPrintable(mService.errorString()));
        QCOMPARE(mService.context().settings.oembedHost, mService.host());
        TestPrefs::Fresh();
    }
    void init() {
        QVERIFY(mService.reset());
        MessageBox::SetCapture(true);
        MessageBox::ClearCaptured();
        mList = new PlaylistDocument(mService.context().prefs);
        mList->ReplacePlaylist(u"0\tfile:///a.mp4\t\ta.mp4\t100"_s);
        mChooser = ChooseYouTubeWindow::Open(mService.context(), mList, nullptr);
        QVERIFY(mChooser);
    }
    void cleanup() {
        if (mChooser)
            mChooser->close();
        QTRY_VERIFY(!mChooser);
        delete mList;
        MessageBox::ClearCaptured();
    }

    void startsIdle() {
        QCOMPARE(mChooser->windowTitle(), u"YouTube Video Selector"_s);
        QCOMPARE(mChooser->size(), QSize(442, 158));
        QCOMPARE(label()->text(), u"Paste YouTube link or video ID below:"_s);
        QVERIFY(!ok()->isEnabled());
        QVERIFY(ok()->isDefault());
        QVERIFY(!wheel()->isVisible());
    }

    // Typing a whole link quickly sends one look-up, half a second after the last key, for the
    // identifier of the finished link; OK then adds the segment, title unchanged, and selects it.
    void oneLookupAfterTyping() {
        QTest::keyClicks(field(), u"https://youtu.be/Zq3vN8rLw1E?t=30"_s);
        QElapsedTimer sinceLastKey;
        sinceLastKey.start();
        QVERIFY(wheel()->isVisible());
        QVERIFY(!ok()->isEnabled());
        QTRY_VERIFY(mChooser->MyGetVideoTitle());
        QVERIFY(sinceLastKey.elapsed() >= 450);
        QTRY_VERIFY_WITH_TIMEOUT(ok()->isEnabled(), 10000);
        QCOMPARE(label()->text(), u"Flossing & Interdental Cleaning | Kids Dental Tips"_s);
        QCOMPARE(labelColour(), QLabel().palette().color(QPalette::WindowText));
        QVERIFY(!wheel()->isVisible());

        const QJsonArray log = mService.requestLog();
        QCOMPARE(log.size(), 1);
        const QJsonObject request = log.first().toObject();
        QCOMPARE(request.value(u"path"_s).toString(), u"/oembed"_s);
        QCOMPARE(request.value(u"query"_s).toString(),
                 u"url=www.youtube.com/watch%3Fv%3DZq3vN8rLw1E&format=json"_s);
        const QJsonObject headers = request.value(u"headers"_s).toObject();
        QCOMPARE(headers.value(u"Accept"_s).toString(), u"application/json"_s);
        QVERIFY(!headers.contains(u"Authorization"_s));

        QTest::keyClick(field(), Qt::Key_Return); // OK is the default button
        QTRY_VERIFY(!mChooser);
        QCOMPARE(mList->RowCount(), 2);
        QCOMPARE(mList->Playlist()->Row(1),
                 (QStringList{u"2"_s, u"Zq3vN8rLw1E"_s, QString(),
                              u"Flossing & Interdental Cleaning | Kids Dental Tips"_s, u"100"_s,
                              QString(), QString(), QString(), QString(), QString(), QString(),
                              QString()}));
        QCOMPARE(mList->SelectedRow(), 1);
    }

    // No match, an identifier that cannot be one, and YouTube not knowing the video: the red
    // message, OK disabled, the chooser open; only a real identifier is ever sent.
    void invalid_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lookups");
        QTest::newRow("bare identifier") << u"hT5mK2pQx9A"_s << 0;
        QTest::newRow("not an identifier") << u"https://youtu.be/ab%2F..%2Fx"_s << 0;
        QTest::newRow("unknown video, 404")
            << u"https://www.youtube.com/watch?v=XXXXXXXXXXX"_s << 1;
    }
    void invalid() {
        QFETCH(QString, text);
        QFETCH(int, lookups);
        paste(text);
        QVERIFY(settled());
        QVERIFY(mChooser);
        QCOMPARE(label()->text(), u"Invalid YouTube link or video ID."_s);
        QCOMPARE(labelColour(), red());
        QVERIFY(!ok()->isEnabled());
        QCOMPARE(this->lookups().size(), lookups);
        QVERIFY(MessageBox::Captured().isEmpty());

        // A correction is looked up again and clears the error.
        paste(u"https://www.youtube.com/embed/Lm7cB4yUe6S"_s);
        QTRY_VERIFY_WITH_TIMEOUT(ok()->isEnabled(), 10000);
        QCOMPARE(labelColour(), QLabel().palette().color(QPalette::WindowText));
    }

    // An edit after a confirmed look-up disables OK until the new look-up confirms; a slow answer
    // to the earlier look-up never reaches the window.
    void staleAnswerIgnored() {
        paste(u"https://youtu.be/hT5mK2pQx9A"_s);
        QTRY_VERIFY_WITH_TIMEOUT(ok()->isEnabled(), 10000);
        const QString first = label()->text();

        // The next answer for Rb2... is slow; the one after it (Lm7...) is quick.
        QVERIFY(mService.setOverride(
            QJsonObject{{u"path"_s, u"/oembed"_s}, {u"delay_ms"_s, 2500}, {u"times"_s, 1}}));
        paste(u"https://youtu.be/Rb2Xk9TfW0c"_s);
        QVERIFY(!ok()->isEnabled());
        QTRY_VERIFY(mChooser->MyGetVideoTitle() && mChooser->MyGetVideoTitle()->IsBusy());
        paste(u"https://youtu.be/Lm7cB4yUe6S"_s);
        QVERIFY(!ok()->isEnabled()); // the edit took back the confirmed state at once
        QTRY_VERIFY_WITH_TIMEOUT(ok()->isEnabled(), 10000);
        const QString latest = label()->text();
        QVERIFY(latest != first);
        QCOMPARE(mChooser->YouTubeID(), u"Lm7cB4yUe6S"_s);

        // Long after the slow answer was due, the window still shows the latest look-up.
        QTest::qWait(3000);
        QCOMPARE(label()->text(), latest);
        QCOMPARE(mChooser->YouTubeTitle(), latest);
        QCOMPARE(mChooser->YouTubeID(), u"Lm7cB4yUe6S"_s);
        QTest::mouseClick(ok(), Qt::LeftButton);
        QTRY_VERIFY(!mChooser);
        QCOMPARE(mList->Playlist()->Cell(1, Segment::Source), u"Lm7cB4yUe6S"_s);
        QCOMPARE(mList->Playlist()->Cell(1, Segment::Title), latest);
    }

    // An answer that is not a JSON object with a title text, or no answer at all: an alert, the
    // chooser closes and the playlist is unchanged.
    void failures_data() {
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<QString>("alert");
        QTest::newRow("not JSON") << QJsonObject{{u"path"_s, u"/oembed"_s},
                                                 {u"status"_s, 200},
                                                 {u"body"_s, u"<html>YouTube</html>"_s},
                                                 {u"content_type"_s, u"text/html"_s}}
                                  << u"Could not verify video with YouTube."_s;
        QTest::newRow("JSON without title") << QJsonObject{{u"path"_s, u"/oembed"_s},
                                                           {u"status"_s, 200},
                                                           {u"body"_s, uR"({"author_name":"x"})"_s}}
                                            << u"Could not verify video with YouTube."_s;
        QTest::newRow("connection dropped")
            << QJsonObject{{u"path"_s, u"/oembed"_s}, {u"drop"_s, true}} << QString();
    }
    void failures() {
        QFETCH(QJsonObject, rule);
        QFETCH(QString, alert);
        QVERIFY(mService.setOverride(rule));
        const QString before = mList->PlaylistText();
        paste(u"https://www.youtube.com/watch?v=hT5mK2pQx9A"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!mChooser, 10000);
        QCOMPARE(MessageBox::Captured().size(), 1);
        if (alert.isEmpty()) // the failure's own reason text
            QVERIFY(!MessageBox::Captured().first().isEmpty());
        else
            QCOMPARE(MessageBox::Captured().first(), alert);
        QCOMPARE(mList->PlaylistText(), before);
    }

    void cancelLeavesPlaylist() {
        paste(u"https://youtu.be/hT5mK2pQx9A"_s);
        QTRY_VERIFY_WITH_TIMEOUT(ok()->isEnabled(), 10000);
        QTest::mouseClick(mChooser->findChild<QPushButton*>(u"PushButton1"_s), Qt::LeftButton);
        QTRY_VERIFY(!mChooser);
        QCOMPARE(mList->RowCount(), 1);
    }

    // The main window's action opens the chooser as a sheet over it, working on its list.
    void openedByMainWindow() {
        MainWindow::SetQuitFunction([] {});
        MainWindow* main = OpenWindow<MainWindow>() ? OpenWindow<MainWindow>()
                                                    : new MainWindow(mWindows.context());
        main->show();
        main->AddYouTube();
        ChooseYouTubeWindow* sheet = ChooseYouTubeWindow::existing();
        QVERIFY(sheet && sheet != mChooser);
        QCOMPARE(sheet->parentWidget(), main);
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        const int rows = main->Document()->RowCount();
        mChooser->close();
        mChooser = sheet;
        paste(u"https://youtu.be/hT5mK2pQx9A"_s);
        QTRY_VERIFY_WITH_TIMEOUT(ok()->isEnabled(), 10000);
        QTest::mouseClick(ok(), Qt::LeftButton);
        QTRY_VERIFY(!mChooser);
        QCOMPARE(main->Document()->RowCount(), rows + 1);
        QCOMPARE(main->Document()->SelectedRow(), rows);
        main->close();
    }
};

REELMONT_TEST_MAIN(ChooseYouTubeWindowTest)
#include "tst_ChooseYouTubeWindow.moc"
