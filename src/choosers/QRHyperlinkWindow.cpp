#include "choosers/QRHyperlinkWindow.h"

#include "choosers/QRDialogParts.h"
#include "playlist/PlaylistEditing.h"
#include "playlist/PlaylistModel.h"

QRHyperlinkWindow::QRHyperlinkWindow(PlaylistEditing* playlist, QWidget* parent)
    : QDialog(parent), mPlaylist(playlist) {
    QRDialogParts::SetUp(this, QStringLiteral("QRHyperlinkWindow"), QSize(342, 156));
    QRDialogParts::Label(this, QStringLiteral("Label1"),
                         QStringLiteral("Type or paste link for QR code:"), QRect(36, 20, 270, 20));
    mTextField1 = QRDialogParts::Field(this, QStringLiteral("TextField1"), QRect(36, 46, 270, 26));
    mPushButton1 = QRDialogParts::Button(this, QStringLiteral("PushButton1"),
                                         QStringLiteral("Cancel"), QRect(122, 108, 88, 28));
    mPushButton2 = QRDialogParts::Button(this, QStringLiteral("PushButton2"), QStringLiteral("OK"),
                                         QRect(218, 108, 88, 28));
    mPushButton2->setDefault(true);
    connect(mPushButton1, &QPushButton::clicked, this, &QRHyperlinkWindow::reject);
    connect(mPushButton2, &QPushButton::clicked, this, &QRHyperlinkWindow::PushButton2_Action);
    mTextField1->setFocus();
}

void QRHyperlinkWindow::PushButton2_Action() {
    mPlaylist->SetSelectedCell(Segment::QRText, mTextField1->text());
    accept();
}
