/*
 * Dialog that collects a Wi-Fi network name, a security type and a password, and on OK writes
 * QRText::Wifi's text into the selected playlist row. The popup's row index is passed straight to
 * QRText::Wifi as the security type, so its items must stay in the order of QRText::Security. The
 * password field is enabled only while the chosen type is not an open network. Cancel rejects
 * without touching the playlist.
 */
#include "choosers/QRWifiWindow.h"

#include "choosers/QRDialogParts.h"
#include "choosers/QRText.h"
#include "playlist/PlaylistEditing.h"
#include "playlist/PlaylistModel.h"

#include <QComboBox>

QRWifiWindow::QRWifiWindow(PlaylistEditing* playlist, QWidget* parent)
    : QDialog(parent), mPlaylist(playlist) {
    QRDialogParts::SetUp(this, QStringLiteral("QRWifiWindow"), QSize(342, 285));
    QRDialogParts::Label(this, QStringLiteral("Label1"), QStringLiteral("WiFi network name:"),
                         QRect(36, 20, 270, 20));
    mNetworkField =
        QRDialogParts::Field(this, QStringLiteral("TextField1"), QRect(36, 46, 270, 26));

    QRDialogParts::Label(this, QStringLiteral("Label4"), QStringLiteral("Security type:"),
                         QRect(36, 94, 92, 20));
    mSecurityMenu = new QComboBox(this);
    mSecurityMenu->setObjectName(QStringLiteral("PopupMenu1"));
    mSecurityMenu->setGeometry(128, 90, 178, 26);
    // Rows 0, 1 and 2 match OpenNetwork, WPA and WEP; OnOkButton relies on this order.
    mSecurityMenu->addItems({QStringLiteral("None (Open Network)"),
                             QStringLiteral("WPA (Most Common)"), QStringLiteral("WEP")});
    // Set before the signal is connected, so the handler does not run here; the password field is
    // disabled by hand below to match.
    mSecurityMenu->setCurrentIndex(QRText::OpenNetwork);

    QRDialogParts::Label(this, QStringLiteral("Label3"), QStringLiteral("WiFi password:"),
                         QRect(36, 138, 270, 20));
    mPasswordField =
        QRDialogParts::Field(this, QStringLiteral("TextField2"), QRect(36, 164, 270, 26));
    mPasswordField->setEchoMode(QLineEdit::Password);
    mPasswordField->setEnabled(false);

    mCancelButton = QRDialogParts::Button(this, QStringLiteral("PushButton1"),
                                          QStringLiteral("Cancel"), QRect(122, 232, 88, 28));
    mOkButton = QRDialogParts::Button(this, QStringLiteral("PushButton2"), QStringLiteral("OK"),
                                      QRect(218, 232, 88, 28));
    mOkButton->setDefault(true);
    connect(mSecurityMenu, &QComboBox::currentIndexChanged, this,
            &QRWifiWindow::OnSecurityMenuChange);
    connect(mCancelButton, &QPushButton::clicked, this, &QRWifiWindow::reject);
    connect(mOkButton, &QPushButton::clicked, this, &QRWifiWindow::OnOkButton);
    mNetworkField->setFocus();
}

void QRWifiWindow::OnSecurityMenuChange(int row) {
    // An open network has no password; what was typed stays for a change of mind.
    mPasswordField->setEnabled(row != QRText::OpenNetwork);
}

void QRWifiWindow::OnOkButton() {
    mPlaylist->SetSelectedCell(
        Segment::QRText,
        QRText::Wifi(mSecurityMenu->currentIndex(), mNetworkField->text(), mPasswordField->text()));
    accept();
}
