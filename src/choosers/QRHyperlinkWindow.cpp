/*
 * Dialog that asks for the link a QR segment encodes and shows the code it would make. The
 * constructor reads the selected row's fore and back colours once. In Edit mode it also loads the
 * row's current link. Every text change runs OnLinkFieldChange, which redraws the preview and
 * turns OK on only when the link yields a code. OnOkButton writes the link into the row, as an
 * undoable edit in Edit mode or as a plain set otherwise, and then accepts.
 */
#include "choosers/QRHyperlinkWindow.h"

#include "choosers/QRDialogParts.h"
#include "playback/QRCodeImage.h"
#include "playback/QRColor.h"
#include "playlist/PlaylistEditing.h"
#include "playlist/PlaylistModel.h"

#include <QPainter>
#include <QPixmap>

namespace {
// Side of the preview label. It is centred in the 342-wide window: (342 − 132) / 2 = 105.
constexpr int kPreviewSide = 132;
} // namespace

QRHyperlinkWindow::QRHyperlinkWindow(PlaylistEditing* playlist, QWidget* parent, Purpose purpose)
    : QDialog(parent), mPlaylist(playlist), mPurpose(purpose) {
    QRDialogParts::SetUp(this, QStringLiteral("QRHyperlinkWindow"), QSize(342, 286));
    QRDialogParts::Label(this, QStringLiteral("Label1"),
                         QStringLiteral("Type or paste link for QR code:"), QRect(36, 20, 270, 20));
    mLinkField = QRDialogParts::Field(this, QStringLiteral("TextField1"), QRect(36, 46, 270, 26));
    // In the row's own colours, as playback will draw it.
    const QRColor::Pair colours = QRColor::ParsePair(mPlaylist->SelectedCell(Segment::QRForeColor),
                                                     mPlaylist->SelectedCell(Segment::QRBackColor));
    // Colours are kept from the constructor, so every redraw uses the row's colours as they were
    // when the dialog opened.
    mForeColor = colours.fore;
    mBackColor = colours.back;
    mCodePreview =
        QRDialogParts::Label(this, QStringLiteral("QRCodePreview"), QString(),
                             QRect((342 - kPreviewSide) / 2, 86, kPreviewSide, kPreviewSide));
    mCodePreview->setAlignment(Qt::AlignCenter);
    mCodePreview->setWordWrap(true);
    mCodePreview->setTextFormat(Qt::PlainText);
    mCodePreview->setStyleSheet(QStringLiteral("color: #5A6770; border: 1px solid #C9D1D6;"));
    mCancelButton = QRDialogParts::Button(this, QStringLiteral("PushButton1"),
                                          QStringLiteral("Cancel"), QRect(122, 238, 88, 28));
    mOkButton = QRDialogParts::Button(this, QStringLiteral("PushButton2"), QStringLiteral("OK"),
                                      QRect(218, 238, 88, 28));
    mOkButton->setDefault(true);
    connect(mCancelButton, &QPushButton::clicked, this, &QRHyperlinkWindow::reject);
    connect(mOkButton, &QPushButton::clicked, this, &QRHyperlinkWindow::OnOkButton);
    connect(mLinkField, &QLineEdit::textChanged, this, &QRHyperlinkWindow::OnLinkFieldChange);
    if (mPurpose == Purpose::Edit)
        mLinkField->setText(mPlaylist->SelectedCell(Segment::QRText));
    // An explicit call is needed because in NewSegment mode setText is never called, so no
    // textChanged arrives to set the first preview and turn OK off.
    OnLinkFieldChange();
    mLinkField->setFocus();
}

void QRHyperlinkWindow::OnLinkFieldChange() {
    const QString link = mLinkField->text();
    // An empty code shows nothing over the video: a link is needed.
    if (link.trimmed().isEmpty()) {
        mOkButton->setEnabled(false);
        mCodePreview->setPixmap(QPixmap());
        mCodePreview->setText(QStringLiteral("Type a link to see its QR code here."));
        return;
    }
    const QImage code = QRCodeImage(link, mForeColor, mBackColor);
    // A null image means QRCodeImage made no code from this link; OK stays off so nothing is
    // written.
    if (code.isNull()) {
        mOkButton->setEnabled(false);
        mCodePreview->setPixmap(QPixmap());
        mCodePreview->setText(QStringLiteral("This link is too long for a QR code."));
        return;
    }
    // With a quiet zone of the background colour, as the playback window draws it.
    const int margin = 6;
    // Two pixels narrower than the label, leaving room for its 1px border: 130×130, minus the 6px
    // margin on each side, gives a 118×118 area for the code.
    QPixmap shown(kPreviewSide - 2, kPreviewSide - 2);
    shown.fill(QColor::fromRgb(mBackColor));
    {
        QPainter painter(&shown);
        const QRect inside = shown.rect().adjusted(margin, margin, -margin, -margin);
        // The code is scaled to fit the area with its aspect ratio kept, so it stays square and
        // centred inside the background fill.
        painter.drawImage(
            inside, code.scaled(inside.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    mCodePreview->setPixmap(shown);
    mOkButton->setEnabled(true);
}

void QRHyperlinkWindow::OnOkButton() {
    // Guards against a click that arrives while no valid code exists, so no link that fails to
    // make a code is ever written.
    if (!mOkButton->isEnabled())
        return;
    if (mPurpose == Purpose::Edit)
        mPlaylist->EditSelectedCell(Segment::QRText, mLinkField->text(), QLatin1String(EditName));
    else
        mPlaylist->SetSelectedCell(Segment::QRText, mLinkField->text());
    accept();
}
