/*
 * Shows the licence agreement, read as RTF from the resources folder and turned into HTML, and
 * lets "I Agree" be pressed only once loaded text has been scrolled. A timer polls the scroll bar
 * every 100 ms for the window's whole life. The first showEvent centres the window and loads the
 * text. Agreeing stores the preference, hands over to the authenticator, and only then closes this
 * window.
 */
#include "account/EULAWindow.h"

#include "account/RtfReader.h"
#include "account/UserAuthenticator.h"
#include "base/ServiceContext.h"
#include "base/UserPaths.h"
#include "widgets/AppMenu.h"
#include "widgets/CentreWindow.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>

namespace {
// The agreement is a page or two; anything far larger is not our file.
constexpr qint64 kMaxAgreementBytes = 4 * 1024 * 1024;
} // namespace

EULAWindow::EULAWindow(const WindowContext& context)
    : mContext(context), mAgreementText(new QTextBrowser(this)),
      mAgreeButton(new QPushButton(this)), mScrollCheckTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("EULAWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Reelmont End User License Agreement"));
    setFixedSize(600, 400);

    mAgreementText->setObjectName(QStringLiteral("TextArea1"));
    mAgreementText->setGeometry(20, 20, 560, 333);
    mAgreementText->setReadOnly(true);
    mAgreementText->setOpenLinks(false);
    mAgreementText->document()->setDocumentMargin(10);
    mAgreementText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mAgreeButton->setObjectName(QStringLiteral("PushButton1"));
    mAgreeButton->setText(QStringLiteral("I Agree"));
    mAgreeButton->setGeometry(260, 365, 80, 20);
    // Starts disabled; OnScrollCheckTimer is the only place that enables it.
    mAgreeButton->setEnabled(false);
    // A disabled button still shows its tooltip: it says why it cannot be pressed yet.
    mAgreeButton->setToolTip(QStringLiteral("Scroll to the end to agree"));
    mAgreeButton->setDefault(true);
    mScrollCheckTimer->setObjectName(QStringLiteral("Timer1"));
    mScrollCheckTimer->setInterval(100);

    connect(mScrollCheckTimer, &QTimer::timeout, this, &EULAWindow::OnScrollCheckTimer);
    connect(mAgreeButton, &QPushButton::clicked, this, &EULAWindow::OnAgreeButton);
    // Keeps running after the button is enabled, so later ticks just repeat the same enabling.
    mScrollCheckTimer->start();
    mContext.menu.AddMenuBarAbove(this, QSize(600, 400));
}

QString EULAWindow::AgreementFile() {
    return UserPaths::ResourcesFolder() + QStringLiteral("/eula_en.rtf");
}

void EULAWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // showEvent runs again after a hide and show; mOpened keeps the centring and the file read to
    // the first showing.
    if (mOpened)
        return;
    mOpened = true;
    CentreWindow(this);
    LoadAgreement();
}

void EULAWindow::keyPressEvent(QKeyEvent* event) {
    // Return presses the default button, as it would in a dialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        mAgreeButton->isEnabled()) {
        mAgreeButton->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void EULAWindow::LoadAgreement() {
    QFile file(AgreementFile());
    bool ok = false;
    // A file that cannot be opened, or is over 4 MiB, is never parsed and gets the message below.
    if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxAgreementBytes) {
        const Outcome<QList<RtfReader::Paragraph>> text = RtfReader::Parse(file.readAll());
        // A parse that succeeds but yields no paragraphs counts as a failure.
        ok = text && !text.Value().isEmpty();
        if (ok)
            mAgreementText->setHtml(RtfReader::ToHtml(text.Value()));
    }
    // While this is false the timer never enables the button, so the error message cannot be
    // agreed to.
    mLoaded = ok;
    if (!ok)
        mAgreementText->setPlainText(
            QStringLiteral("The license agreement could not be loaded. It was expected at ") +
            QDir::toNativeSeparators(AgreementFile()) + QLatin1Char('.'));
}

void EULAWindow::OnScrollCheckTimer() {
    // The scroll bar value must pass 100 in the scroll bar's own units. Clearing the tooltip
    // removes the hint once the button works.
    if (mLoaded && mAgreementText->verticalScrollBar()->value() > 100) {
        mAgreeButton->setEnabled(true);
        mAgreeButton->setToolTip(QString());
    }
}

void EULAWindow::OnAgreeButton() {
    // Stored before the authenticator is told, so the next step already sees the agreement.
    mContext.service.prefs.Set(PrefKey::EulaAgree, true);
    // The next window first (the account flow shows it): closing the last open window would end
    // the program.
    mContext.authenticator.AgreementAccepted();
    close();
}
