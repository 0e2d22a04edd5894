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
    mTextField1 = QRDialogParts::Field(this, QStringLiteral("TextField1"), QRect(36, 46, 270, 26));

    QRDialogParts::Label(this, QStringLiteral("Label4"), QStringLiteral("Security type:"),
                         QRect(36, 94, 92, 20));
    mPopupMenu1 = new QComboBox(this);
    mPopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    mPopupMenu1->setGeometry(128, 90, 178, 26);
    mPopupMenu1->addItems({QStringLiteral("None (Open Network)"),
                           QStringLiteral("WPA (Most Common)"), QStringLiteral("WEP")});
    mPopupMenu1->setCurrentIndex(QRText::OpenNetwork);

    QRDialogParts::Label(this, QStringLiteral("Label3"), QStringLiteral("WiFi password:"),
                         QRect(36, 138, 270, 20));
    mTextField2 = QRDialogParts::Field(this, QStringLiteral("TextField2"), QRect(36, 164, 270, 26));
    mTextField2->setEchoMode(QLineEdit::Password);
    mTextField2->setEnabled(false);

    mPushButton1 = QRDialogParts::Button(this, QStringLiteral("PushButton1"),
                                         QStringLiteral("Cancel"), QRect(122, 232, 88, 28));
    mPushButton2 = QRDialogParts::Button(this, QStringLiteral("PushButton2"), QStringLiteral("OK"),
                                         QRect(218, 232, 88, 28));
    mPushButton2->setDefault(true);
    connect(mPopupMenu1, &QComboBox::currentIndexChanged, this, &QRWifiWindow::PopupMenu1_Change);
    connect(mPushButton1, &QPushButton::clicked, this, &QRWifiWindow::reject);
    connect(mPushButton2, &QPushButton::clicked, this, &QRWifiWindow::PushButton2_Action);
    mTextField1->setFocus();
}

void QRWifiWindow::PopupMenu1_Change(int row) {
    // An open network has no password; what was typed stays for a change of mind.
    mTextField2->setEnabled(row != QRText::OpenNetwork);
}

void QRWifiWindow::PushButton2_Action() {
    mPlaylist->SetSelectedCell(
        Segment::QRText,
        QRText::Wifi(mPopupMenu1->currentIndex(), mTextField1->text(), mTextField2->text()));
    accept();
}
