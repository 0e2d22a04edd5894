#include "account/EULAWindow.h"

#include "account/RtfReader.h"
#include "account/UserAuthenticator.h"
#include "base/Prefs.h"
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
    : mContext(context), mTextArea1(new QTextBrowser(this)), mPushButton1(new QPushButton(this)),
      mTimer1(new QTimer(this)) {
    setObjectName(QStringLiteral("EULAWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Reelmont End User License Agreement"));
    setFixedSize(600, 400);

    mTextArea1->setObjectName(QStringLiteral("TextArea1"));
    mTextArea1->setGeometry(20, 20, 560, 333);
    mTextArea1->setReadOnly(true);
    mTextArea1->setOpenLinks(false);
    mTextArea1->document()->setDocumentMargin(10);
    mTextArea1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mPushButton1->setObjectName(QStringLiteral("PushButton1"));
    mPushButton1->setText(QStringLiteral("I Agree"));
    mPushButton1->setGeometry(260, 365, 80, 20);
    mPushButton1->setEnabled(false);
    mPushButton1->setDefault(true);
    mTimer1->setObjectName(QStringLiteral("Timer1"));
    mTimer1->setInterval(100);

    connect(mTimer1, &QTimer::timeout, this, &EULAWindow::Timer1_Action);
    connect(mPushButton1, &QPushButton::clicked, this, &EULAWindow::PushButton1_Action);
    mTimer1->start();
    mContext.menu.AddMenuBarAbove(this, QSize(600, 400));
}

QString EULAWindow::AgreementFile() {
    return UserPaths::ResourcesFolder() + QStringLiteral("/eula_en.rtf");
}

void EULAWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (mOpened)
        return;
    mOpened = true;
    CentreWindow(this);
    LoadAgreement();
}

void EULAWindow::keyPressEvent(QKeyEvent* event) {
    // Return presses the default button, as it would in a dialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        mPushButton1->isEnabled()) {
        mPushButton1->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void EULAWindow::LoadAgreement() {
    QFile file(AgreementFile());
    bool ok = false;
    if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxAgreementBytes) {
        const Outcome<QList<RtfReader::Paragraph>> text = RtfReader::Parse(file.readAll());
        ok = text && !text.Value().isEmpty();
        if (ok)
            mTextArea1->setHtml(RtfReader::ToHtml(text.Value()));
    }
    mLoaded = ok;
    if (!ok)
        mTextArea1->setPlainText(
            QStringLiteral("The license agreement could not be loaded. It was expected at ") +
            QDir::toNativeSeparators(AgreementFile()) + QLatin1Char('.'));
}

void EULAWindow::Timer1_Action() {
    if (mLoaded && mTextArea1->verticalScrollBar()->value() > 100)
        mPushButton1->setEnabled(true);
}

void EULAWindow::PushButton1_Action() {
    Prefs* prefs = ModernPreferences::Preferences();
    if (!prefs)
        return;
    prefs->Set(PrefKey::EulaAgree, true);
    // The next window first (the account flow shows it): closing the last open window would end
    // the program.
    mContext.authenticator.AgreementAccepted();
    close();
}
