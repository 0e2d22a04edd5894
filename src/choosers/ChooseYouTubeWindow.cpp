/*
 * Runs a fixed-size dialog that appends one YouTube video to the playlist once its title has been
 * looked up. Each edit of the link field disables OK, drops the look-up in flight, and restarts a
 * half-second single-shot timer. When the timer fires, the text is parsed for a video ID and a new
 * GetVideoTitle connection asks for the title. Only the answer of the current connection counts: a
 * title shows in the prompt and enables OK, which appends a YouTube segment and accepts the
 * dialog. Open creates the window and records it in a static guarded pointer, which existing()
 * reads.
 */
#include "choosers/ChooseYouTubeWindow.h"

#include "base/OutsideText.h"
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
// The QPointer turns null when the window is deleted, so existing() returns nullptr once it has
// closed.
QPointer<ChooseYouTubeWindow>& openChooser() {
    static QPointer<ChooseYouTubeWindow> chooser;
    return chooser;
}
} // namespace

ChooseYouTubeWindow::ChooseYouTubeWindow(const ServiceContext& context, PlaylistEditing* playlist,
                                         QWidget* parent)
    : QDialog(parent), mContext(context), mPlaylist(playlist), mPromptLabel(new QLabel(this)),
      mProgressWheel(new ProgressWheel(this)), mLinkField(new QLineEdit(this)),
      mCancelButton(new QPushButton(QStringLiteral("Cancel"), this)),
      mOkButton(new QPushButton(QStringLiteral("OK"), this)),
      mGetVideoTitleTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("ChooseYouTubeWindow"));
    setWindowTitle(QStringLiteral("YouTube Video Selector"));
    setFixedSize(442, 158);

    mPromptLabel->setObjectName(QStringLiteral("Label1"));
    mPromptLabel->setGeometry(36, 36, 341, 20);
    // Titles come from outside: shown as they are, never as markup.
    mPromptLabel->setTextFormat(Qt::PlainText);
    mPromptLabel->setText(QStringLiteral("Paste YouTube link or video ID below:"));
    // The normal palette is saved so that a successful look-up can undo the red of ShowInvalid.
    mStandardPalette = mPromptLabel->palette();

    mProgressWheel->setObjectName(QStringLiteral("ProgressWheel1"));
    mProgressWheel->setGeometry(390, 38, 16, 16);
    mProgressWheel->hide();

    mLinkField->setObjectName(QStringLiteral("TextField1"));
    mLinkField->setGeometry(36, 68, 370, 22);

    mCancelButton->setObjectName(QStringLiteral("PushButton1"));
    mCancelButton->setGeometry(36, 102, 80, 20);
    mCancelButton->setAutoDefault(false);

    mOkButton->setObjectName(QStringLiteral("PushButton2"));
    mOkButton->setGeometry(326, 102, 80, 20);
    mOkButton->setEnabled(false);
    // OK is the default button but stays disabled until a title has been found for the current
    // text.
    mOkButton->setDefault(true);

    mGetVideoTitleTimer->setObjectName(QStringLiteral("GetVideoTitleTimer"));
    // For example, five keystrokes 100 ms apart restart the timer each time; it fires once, 500 ms
    // after the last one, and sends one look-up.
    mGetVideoTitleTimer->setInterval(500);
    mGetVideoTitleTimer->setSingleShot(true);

    connect(mLinkField, &QLineEdit::textChanged, this, &ChooseYouTubeWindow::OnLinkFieldTextChange);
    connect(mGetVideoTitleTimer, &QTimer::timeout, this,
            &ChooseYouTubeWindow::OnGetVideoTitleTimer);
    connect(mOkButton, &QPushButton::clicked, this, &ChooseYouTubeWindow::OnOkButton);
    connect(mCancelButton, &QPushButton::clicked, this, &ChooseYouTubeWindow::OnCancelButton);
}

ChooseYouTubeWindow::~ChooseYouTubeWindow() = default;

ChooseYouTubeWindow* ChooseYouTubeWindow::Open(const ServiceContext& context,
                                               PlaylistEditing* playlist, QWidget* parent) {
    auto* chooser = new ChooseYouTubeWindow(context, playlist, parent);
    // A window made through Open deletes itself on close and blocks only its parent window.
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

void ChooseYouTubeWindow::OnLinkFieldTextChange() {
    // Any edit withdraws OK until a title has been found for the new text.
    mOkButton->setEnabled(false);
    mProgressWheel->show();
    // The look-up in flight is about a link that is no longer there.
    DropLookup();
    mGetVideoTitleTimer->start();
}

void ChooseYouTubeWindow::ShowInvalid() {
    QPalette red = mStandardPalette;
    red.setColor(QPalette::WindowText, QColor(0xFF, 0x11, 0x00));
    mPromptLabel->setPalette(red);
    mPromptLabel->setText(QLatin1String(InvalidLink));
    mProgressWheel->hide();
}

void ChooseYouTubeWindow::OnGetVideoTitleTimer() {
    DropLookup();
    // Each look-up gets its own connection. The lambda captures it so stale answers can be told
    // apart.
    auto* connection = new GetVideoTitle(mContext, this);
    mMyGetVideoTitle = connection;
    connect(connection, &HttpConnection::Completed, this,
            [this, connection](const RequestResult& result) {
                if (result.answered)
                    OnGetVideoTitleAnswer(connection, result.status, result.body);
                else
                    OnGetVideoTitleFailed(connection, result.reason);
            });

    const YouTubeLink::Extraction found = YouTubeLink::Extract(mLinkField->text());
    // An error from the extraction ends the visit: the window closes once the alert is dismissed.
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

void ChooseYouTubeWindow::OnGetVideoTitleAnswer(GetVideoTitle* connection, int status,
                                                const QByteArray& body) {
    // An answer from any connection other than the current one is ignored.
    if (connection != mMyGetVideoTitle)
        return;
    if (status != 200) {
        ShowInvalid();
        return;
    }
    const Outcome<QString> title = YouTubeLink::TitleOf(body);
    // An answer whose title cannot be read closes the window after the alert.
    if (!title) {
        MessageBox::Alert(QLatin1String(NotVerified), this, this, [this] { close(); });
        return;
    }
    // Also the row's title: a few hundred characters are more than any real title.
    mYouTubeTitle = OutsideText::Shown(title.Value());
    mPromptLabel->setPalette(mStandardPalette);
    mPromptLabel->setText(mYouTubeTitle);
    mOkButton->setEnabled(true);
    mProgressWheel->hide();
}

void ChooseYouTubeWindow::OnGetVideoTitleFailed(GetVideoTitle* connection, const QString& reason) {
    if (connection != mMyGetVideoTitle)
        return;
    MessageBox::Alert(reason, this, this, [this] { close(); });
}

void ChooseYouTubeWindow::OnOkButton() {
    // OK acts only while enabled, that is, after a title was found for the current text.
    if (!mOkButton->isEnabled())
        return;
    // Without a playlist, OK only accepts the dialog.
    if (mPlaylist)
        mPlaylist->AppendSegment(Segment::YouTube(mYouTubeID, mYouTubeTitle));
    accept();
}

void ChooseYouTubeWindow::OnCancelButton() {
    close();
}
