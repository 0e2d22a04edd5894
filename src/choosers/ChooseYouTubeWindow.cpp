#include "choosers/ChooseYouTubeWindow.h"

#include "choosers/GetVideoTitle.h"
#include "choosers/YouTubeLink.h"
#include "playback/YouTubeAddress.h"
#include "playlist/PlaylistEditing.h"
#include "playlist/PlaylistModel.h"
#include "widgets/MessageBox.h"
#include "widgets/ProgressWheel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {
QPointer<ChooseYouTubeWindow>& openChooser() {
    static QPointer<ChooseYouTubeWindow> chooser;
    return chooser;
}
} // namespace

ChooseYouTubeWindow::ChooseYouTubeWindow(const ServiceContext& context, PlaylistEditing* playlist,
                                         QWidget* parent)
    : QDialog(parent), mContext(context), mPlaylist(playlist), mLabel1(new QLabel(this)),
      mProgressWheel1(new ProgressWheel(this)), mTextField1(new QLineEdit(this)),
      mPushButton1(new QPushButton(QStringLiteral("Cancel"), this)),
      mPushButton2(new QPushButton(QStringLiteral("OK"), this)),
      mGetVideoTitleTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("ChooseYouTubeWindow"));
    setWindowTitle(QStringLiteral("YouTube Video Selector"));
    setFixedSize(442, 158);

    mLabel1->setObjectName(QStringLiteral("Label1"));
    mLabel1->setGeometry(36, 36, 341, 20);
    // Titles come from outside: shown as they are, never as markup.
    mLabel1->setTextFormat(Qt::PlainText);
    mLabel1->setText(QStringLiteral("Paste YouTube link or video ID below:"));
    mStandardPalette = mLabel1->palette();

    mProgressWheel1->setObjectName(QStringLiteral("ProgressWheel1"));
    mProgressWheel1->setGeometry(390, 38, 16, 16);
    mProgressWheel1->hide();

    mTextField1->setObjectName(QStringLiteral("TextField1"));
    mTextField1->setGeometry(36, 68, 370, 22);

    mPushButton1->setObjectName(QStringLiteral("PushButton1"));
    mPushButton1->setGeometry(36, 102, 80, 20);
    mPushButton1->setAutoDefault(false);

    mPushButton2->setObjectName(QStringLiteral("PushButton2"));
    mPushButton2->setGeometry(326, 102, 80, 20);
    mPushButton2->setEnabled(false);
    mPushButton2->setDefault(true);

    mGetVideoTitleTimer->setObjectName(QStringLiteral("GetVideoTitleTimer"));
    mGetVideoTitleTimer->setInterval(500);
    mGetVideoTitleTimer->setSingleShot(true);

    connect(mTextField1, &QLineEdit::textChanged, this,
            &ChooseYouTubeWindow::TextField1_TextChange);
    connect(mGetVideoTitleTimer, &QTimer::timeout, this,
            &ChooseYouTubeWindow::GetVideoTitleTimer_Action);
    connect(mPushButton2, &QPushButton::clicked, this, &ChooseYouTubeWindow::PushButton2_Action);
    connect(mPushButton1, &QPushButton::clicked, this, &ChooseYouTubeWindow::PushButton1_Action);
}

ChooseYouTubeWindow::~ChooseYouTubeWindow() = default;

ChooseYouTubeWindow* ChooseYouTubeWindow::Open(const ServiceContext& context,
                                               PlaylistEditing* playlist, QWidget* parent) {
    auto* chooser = new ChooseYouTubeWindow(context, playlist, parent);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setWindowModality(Qt::WindowModal);
    openChooser() = chooser;
    chooser->show();
    return chooser;
}

ChooseYouTubeWindow* ChooseYouTubeWindow::existing() {
    return openChooser().data();
}

void ChooseYouTubeWindow::DropLookup() {
    // Deleting the connection cancels its request: no answer of it arrives any more.
    delete mMyGetVideoTitle.data();
    mMyGetVideoTitle = nullptr;
}

void ChooseYouTubeWindow::TextField1_TextChange() {
    mPushButton2->setEnabled(false);
    mProgressWheel1->show();
    // The look-up in flight is about a link that is no longer there.
    DropLookup();
    mGetVideoTitleTimer->start();
}

void ChooseYouTubeWindow::ShowInvalid() {
    QPalette red = mStandardPalette;
    red.setColor(QPalette::WindowText, QColor(0xFF, 0x11, 0x00));
    mLabel1->setPalette(red);
    mLabel1->setText(QLatin1String(InvalidLink));
    mProgressWheel1->hide();
}

void ChooseYouTubeWindow::GetVideoTitleTimer_Action() {
    DropLookup();
    auto* connection = new GetVideoTitle(mContext, this);
    mMyGetVideoTitle = connection;
    connect(connection, &HttpConnection::Completed, this,
            [this, connection](const RequestResult& result) {
                if (result.answered)
                    GetVideoTitle_ContentReceived(connection, result.status, result.body);
                else
                    GetVideoTitle_Error(connection, result.reason);
            });

    const YouTubeLink::Extraction found = YouTubeLink::Extract(mTextField1->text());
    if (!found.error.isEmpty()) {
        MessageBox::Alert(found.error, this, this, [this] { close(); });
        return;
    }
    if (!found.matched) {
        ShowInvalid();
        return;
    }
    mYouTubeID = found.id;
    // Only a real video ID goes into the query; anything else fails like an unknown video.
    if (!YouTubeAddress::IsVideoID(found.id)) {
        ShowInvalid();
        return;
    }
    connection->Lookup(found.id);
}

void ChooseYouTubeWindow::GetVideoTitle_ContentReceived(GetVideoTitle* connection, int status,
                                                        const QByteArray& body) {
    if (connection != mMyGetVideoTitle)
        return;
    if (status != 200) {
        ShowInvalid();
        return;
    }
    const Outcome<QString> title = YouTubeLink::TitleOf(body);
    if (!title) {
        MessageBox::Alert(QLatin1String(NotVerified), this, this, [this] { close(); });
        return;
    }
    mYouTubeTitle = title.Value();
    mLabel1->setPalette(mStandardPalette);
    mLabel1->setText(mYouTubeTitle);
    mPushButton2->setEnabled(true);
    mProgressWheel1->hide();
}

void ChooseYouTubeWindow::GetVideoTitle_Error(GetVideoTitle* connection, const QString& reason) {
    if (connection != mMyGetVideoTitle)
        return;
    MessageBox::Alert(reason, this, this, [this] { close(); });
}

void ChooseYouTubeWindow::PushButton2_Action() {
    if (!mPushButton2->isEnabled())
        return;
    if (mPlaylist)
        mPlaylist->AppendSegment({QLatin1String(Segment::KindText::YouTube), mYouTubeID, QString(),
                                  mYouTubeTitle, QStringLiteral("100")});
    accept();
}

void ChooseYouTubeWindow::PushButton1_Action() {
    close();
}
