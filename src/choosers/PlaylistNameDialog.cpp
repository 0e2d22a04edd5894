/*
 * Base dialog that takes a playlist name and sends one request to the service for it. The
 * constructor places the label, field, progress wheel and buttons at fixed spots for the 504×126
 * starting size, and resizeEvent stretches or shifts them by however much larger the window is.
 * Typing turns Save on or off. Save locks every control, shows the wheel and calls the subclass's
 * Send; the subclass's answer handlers end the request through Finish. While mSending is set,
 * closeEvent refuses every close, whether it comes from Cancel, Escape or the window's close
 * button.
 */
#include "choosers/PlaylistNameDialog.h"

#include "net/HttpConnection.h"
#include "playlist/PlaylistEditing.h"
#include "widgets/ProgressWheel.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Both the minimum and the starting size; the rects below are laid out for this size, and
// resizeEvent only adds the excess over it.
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
      mNameLabel(new QLabel(QStringLiteral("Playlist Name:"), this)),
      mNameField(new QLineEdit(this)), mProgressWheel1(new ProgressWheel(this)),
      mCancelButton(new QPushButton(QStringLiteral("Cancel"), this)),
      mSaveButton(new QPushButton(QStringLiteral("Save"), this)) {
    // The dialog deletes itself once closed, so its opener must not keep using the pointer after
    // Saved or a close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(title);
    setMinimumSize(kSize);
    resize(kSize);
    mConnection->setObjectName(QLatin1String(connectionName));
    mNameLabel->setObjectName(QStringLiteral("Label1"));
    mNameField->setObjectName(QStringLiteral("TextField1"));
    mProgressWheel1->setObjectName(QStringLiteral("ProgressWheel1"));
    mProgressWheel1->hide();
    mCancelButton->setObjectName(QStringLiteral("PushButton1"));
    mCancelButton->setAutoDefault(false);
    mSaveButton->setObjectName(QStringLiteral("PushButton4"));
    // The name starts empty, so Save starts off until OnNameFieldTextChange sees enough
    // characters.
    mSaveButton->setEnabled(false);
    // Cancel is not an auto-default button, so Enter in the field presses Save, and only while
    // Save is enabled.
    mSaveButton->setDefault(true);
    // Lays the children out once at the starting size; a null event skips the base handler.
    resizeEvent(nullptr);
    mNameField->setFocus();

    connect(mNameField, &QLineEdit::textChanged, this, &PlaylistNameDialog::OnNameFieldTextChange);
    connect(mSaveButton, &QPushButton::clicked, this, &PlaylistNameDialog::OnSaveButton);
    connect(mCancelButton, &QPushButton::clicked, this, &PlaylistNameDialog::OnCancelButton);
}

void PlaylistNameDialog::resizeEvent(QResizeEvent* event) {
    if (event)
        QDialog::resizeEvent(event);
    // Example: a width of 604 gives dw = 100, so the field widens to 564 and the wheel and Save
    // move 100 to the right. qMax keeps the offsets at zero if the window is ever smaller than
    // kSize.
    const int dw = qMax(0, width() - kSize.width());
    const int dh = qMax(0, height() - kSize.height());
    mNameLabel->setGeometry(kLabel1);
    mNameField->setGeometry(kTextField1.adjusted(0, 0, dw, 0));
    mProgressWheel1->setGeometry(kProgressWheel1.translated(dw, 0));
    mCancelButton->setGeometry(kPushButton1.translated(0, dh));
    mSaveButton->setGeometry(kPushButton4.translated(dw, dh));
}

QString PlaylistNameDialog::Name() const {
    return mNameField->text();
}

// Save is on from ShortestName characters up: "abc" leaves it off and "abcd" turns it on.
void PlaylistNameDialog::OnNameFieldTextChange(const QString& text) {
    // Characters, not UTF-16 units: a name of four emoji is four characters.
    mSaveButton->setEnabled(text.toUcs4().size() >= ShortestName);
}

void PlaylistNameDialog::OnSaveButton() {
    // Ignores a second press during a request. With an empty main playlist it does nothing at all,
    // and the controls stay usable.
    if (mSending || mPlaylist->RowCount() == 0)
        return;
    // Set before the controls are locked and before Send, so that closeEvent already refuses a
    // close while the request is being built and sent.
    mSending = true;
    mNameLabel->setEnabled(false);
    mCancelButton->setEnabled(false);
    mSaveButton->setEnabled(false);
    mNameField->setEnabled(false);
    mProgressWheel1->show();
    // When Send declines (for example, no id), Finish(false) unlocks closing and shuts the dialog
    // without Saved.
    if (!Send())
        Finish(false);
}

void PlaylistNameDialog::OnCancelButton() {
    close();
}

void PlaylistNameDialog::Finish(bool saved) {
    // Must be cleared before close(), or closeEvent would ignore that close too.
    mSending = false;
    close();
    // Saved comes after close(). The object still exists at that point, because WA_DeleteOnClose
    // deletes it later through deleteLater.
    if (saved)
        emit Saved();
}

// Escape reaches reject; routing it through close() makes it pass the same closeEvent guard
// instead of hiding the dialog directly.
void PlaylistNameDialog::reject() {
    close();
}

void PlaylistNameDialog::closeEvent(QCloseEvent* event) {
    // While the request is under way the dialog can only wait for its answer (or time-out).
    if (mSending) {
        // An ignored close event leaves the window open; the close is not queued for later.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
