#include "choosers/QRHyperlinkWindow.h"

#include "choosers/QRDialogParts.h"
#include "playlist/PlaylistEditing.h"
#include "playlist/PlaylistModel.h"

QRHyperlinkWindow::QRHyperlinkWindow(PlaylistEditing* playlist, QWidget* parent)
    : QDialog(parent), mPlaylist(playlist) {
    QRDialogParts::SetUp(this, QStringLiteral("QRHyperlinkWindow"), QSize(342, 156));
    QRDialogParts::Label(this, QStringLiteral("Label1"),
                         QStringLiteral("Type or paste link for QR code:"), QRect(36, 20, 270, 20));
    mLinkField = QRDialogParts::Field(this, QStringLiteral("TextField1"), QRect(36, 46, 270, 26));
    mCancelButton = QRDialogParts::Button(this, QStringLiteral("PushButton1"),
                                          QStringLiteral("Cancel"), QRect(122, 108, 88, 28));
    mOkButton = QRDialogParts::Button(this, QStringLiteral("PushButton2"), QStringLiteral("OK"),
                                      QRect(218, 108, 88, 28));
    mOkButton->setDefault(true);
    connect(mCancelButton, &QPushButton::clicked, this, &QRHyperlinkWindow::reject);
    connect(mOkButton, &QPushButton::clicked, this, &QRHyperlinkWindow::OnOkButton);
    mLinkField->setFocus();
}

void QRHyperlinkWindow::OnOkButton() {
    mPlaylist->SetSelectedCell(Segment::QRText, mLinkField->text());
    accept();
}
