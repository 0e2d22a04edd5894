#include "choosers/PlaylistNameDialog.h"

#include "net/HttpConnection.h"
#include "playlist/PlaylistEditing.h"
#include "widgets/ProgressWheel.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
constexpr QSize kSize(504, 126);
constexpr QRect kLabel1(20, 14, 300, 20);
constexpr QRect kTextField1(20, 40, 464, 24);
constexpr QRect kProgressWheel1(464, 12, 20, 20);
constexpr QRect kPushButton1(20, 84, 90, 26);
constexpr QRect kPushButton4(394, 84, 90, 26);
} // namespace

PlaylistNameDialog::PlaylistNameDialog(const ServiceContext& context, QWidget* parent,
                                       PlaylistEditing* playlist, const QString& title,
                                       const char* connectionName)
    : QDialog(parent, Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      mPlaylist(playlist), mConnection(new HttpConnection(context, this)),
      mLabel1(new QLabel(QStringLiteral("Playlist Name:"), this)), mTextField1(new QLineEdit(this)),
      mProgressWheel1(new ProgressWheel(this)),
      mPushButton1(new QPushButton(QStringLiteral("Cancel"), this)),
      mPushButton4(new QPushButton(QStringLiteral("Save"), this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(title);
    setMinimumSize(kSize);
    resize(kSize);
    mConnection->setObjectName(QLatin1String(connectionName));
    mLabel1->setObjectName(QStringLiteral("Label1"));
    mTextField1->setObjectName(QStringLiteral("TextField1"));
    mProgressWheel1->setObjectName(QStringLiteral("ProgressWheel1"));
    mProgressWheel1->hide();
    mPushButton1->setObjectName(QStringLiteral("PushButton1"));
    mPushButton1->setAutoDefault(false);
    mPushButton4->setObjectName(QStringLiteral("PushButton4"));
    mPushButton4->setEnabled(false);
    mPushButton4->setDefault(true);
    resizeEvent(nullptr);
    mTextField1->setFocus();

    connect(mTextField1, &QLineEdit::textChanged, this, &PlaylistNameDialog::TextField1_TextChange);
    connect(mPushButton4, &QPushButton::clicked, this, &PlaylistNameDialog::PushButton4_Action);
    connect(mPushButton1, &QPushButton::clicked, this, &PlaylistNameDialog::PushButton1_Action);
}

void PlaylistNameDialog::resizeEvent(QResizeEvent* event) {
    if (event)
        QDialog::resizeEvent(event);
    const int dw = qMax(0, width() - kSize.width());
    const int dh = qMax(0, height() - kSize.height());
    mLabel1->setGeometry(kLabel1);
    mTextField1->setGeometry(kTextField1.adjusted(0, 0, dw, 0));
    mProgressWheel1->setGeometry(kProgressWheel1.translated(dw, 0));
    mPushButton1->setGeometry(kPushButton1.translated(0, dh));
    mPushButton4->setGeometry(kPushButton4.translated(dw, dh));
}

QString PlaylistNameDialog::Name() const {
    return mTextField1->text();
}

void PlaylistNameDialog::TextField1_TextChange(const QString& text) {
    // Characters, not UTF-16 units: a name of four emoji is four characters.
    mPushButton4->setEnabled(text.toUcs4().size() >= ShortestName);
}

void PlaylistNameDialog::PushButton4_Action() {
    if (mSending || mPlaylist->RowCount() == 0)
        return;
    mSending = true;
    mLabel1->setEnabled(false);
    mPushButton1->setEnabled(false);
    mPushButton4->setEnabled(false);
    mTextField1->setEnabled(false);
    mProgressWheel1->show();
    if (!Send())
        Finish(false);
}

void PlaylistNameDialog::PushButton1_Action() {
    close();
}

void PlaylistNameDialog::Finish(bool saved) {
    mSending = false;
    close();
    if (saved)
        emit Saved();
}

void PlaylistNameDialog::reject() {
    close();
}

void PlaylistNameDialog::closeEvent(QCloseEvent* event) {
    // While the request is under way the dialog can only wait for its answer (or time-out).
    if (mSending) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
