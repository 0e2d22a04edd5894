/*
 * Builds the fixed-size sign-in window by hand, with each child at a set position inside a 600 by
 * 300 area, and hands what was typed to the authenticator from the window context. The Login
 * button, Return or Enter start a sign-in through ConnectWith, which stores the address and
 * password and asks for the connecting window. A refusal comes back through ShowRefusal. The menu
 * bar added above the designed area decides where the backdrop is drawn.
 */
#include "account/LoginWindow.h"

#include "account/UserAuthenticator.h"
#include "base/Version.h"
#include "widgets/AppMenu.h"
#include "widgets/CentreWindow.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>

namespace {
// Every label made here has white text and is centred vertically, whatever horizontal alignment
// the caller asks for.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& frame,
                  Qt::Alignment align) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(frame);
    label->setAlignment(align | Qt::AlignVCenter);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(p);
    return label;
}

// An SVG picture scaled to fit `size` (keeping its proportions), left-aligned and centred
// vertically, for the screen's pixel ratio.
QPixmap Picture(const QString& file, const QSize& size, qreal ratio) {
    // The pixmap is made in device pixels and painted in logical ones, so the 251 by 73 logo at
    // ratio 2 is 502 by 146. An SVG with a natural size of 500 by 100 scales by min(0.502, 0.73)
    // to 251 by 50.2 and is drawn 11.4 pixels down. An SVG with an empty natural size gives a
    // fully transparent picture.
    QPixmap pixmap(size * ratio);
    pixmap.fill(Qt::transparent);
    QSvgRenderer svg(file);
    const QSizeF natural = svg.defaultSize();
    if (natural.isEmpty())
        return pixmap;
    const qreal scale = qMin(size.width() / natural.width(), size.height() / natural.height());
    const QSizeF drawn = natural * scale;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(ratio, ratio);
    svg.render(&painter, QRectF(QPointF(0, (size.height() - drawn.height()) / 2), drawn));
    painter.end();
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}
} // namespace

LoginWindow::LoginWindow(const WindowContext& context)
    : mContext(context), mBackdrop(new QSvgRenderer(QStringLiteral(":/artwork/bluebg.svg"), this)),
      mLogo(new QLabel(this)), mEmailLabel(MakeLabel(this, "Label1", QStringLiteral("Email:"),
                                                     QRect(279, 20, 71, 20), Qt::AlignRight)),
      mUserField(new QLineEdit(this)),
      mPasswordLabel(MakeLabel(this, "Label2", QStringLiteral("Password:"), QRect(279, 53, 71, 20),
                               Qt::AlignRight)),
      mPasswordField(new QLineEdit(this)), mForgotPasswordButton(new QPushButton(this)),
      mConnectButton(new QPushButton(this)),
      mVersionLabel(MakeLabel(this, "VersionLabel", QStringLiteral("0.0.0 build 0"),
                              QRect(8, 276, 180, 20), Qt::AlignLeft)),
      mRefusalLabel(MakeLabel(this, "RefusalLabel",
                              QStringLiteral("The e-mail address or password was not accepted."),
                              QRect(279, 114, 298, 36), Qt::AlignLeft)) {
    setObjectName(QStringLiteral("LoginWindow"));
    // Closing the window also deletes it, along with every child created with it as parent.
    setAttribute(Qt::WA_DeleteOnClose);
    // Title and close button only: there is no minimise or maximise button on a window whose size
    // is fixed.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Reelmont"));
    setFixedSize(600, 300);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x33, 0x33, 0x33));
    setPalette(p);

    mLogo->setObjectName(QStringLiteral("Canvas1"));
    mLogo->setGeometry(16, 16, 251, 73);
    mLogo->setPixmap(
        Picture(QStringLiteral(":/artwork/BrenlowLogo.svg"), mLogo->size(), devicePixelRatioF()));
    mUserField->setObjectName(QStringLiteral("UserField"));
    mUserField->setGeometry(362, 19, 215, 22);
    mPasswordField->setObjectName(QStringLiteral("PasswordField"));
    mPasswordField->setGeometry(362, 52, 215, 22);
    mPasswordField->setEchoMode(QLineEdit::Password);
    mForgotPasswordButton->setObjectName(QStringLiteral("PushButton1"));
    mForgotPasswordButton->setText(QStringLiteral("Forgot Password"));
    mForgotPasswordButton->setGeometry(362, 86, 127, 20);
    mConnectButton->setObjectName(QStringLiteral("ConnectButton"));
    mConnectButton->setText(QStringLiteral("Login"));
    mConnectButton->setGeometry(501, 86, 76, 20);
    mConnectButton->setDefault(true);
    mRefusalLabel->setWordWrap(true);
    mRefusalLabel->hide();
    // Tab moves from the address to the password, then to Login, and only after that to Forgot
    // Password.
    setTabOrder(mUserField, mPasswordField);
    setTabOrder(mPasswordField, mConnectButton);
    setTabOrder(mConnectButton, mForgotPasswordButton);

    connect(mConnectButton, &QPushButton::clicked, this, &LoginWindow::OnConnectButton);
    connect(mForgotPasswordButton, &QPushButton::clicked, this,
            &LoginWindow::OnForgotPasswordButton);
    // The About box and the help links work from here too.
    mContent = mContext.menu.AddMenuBarAbove(this, QSize(600, 300));
}

void LoginWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Centring, the real version text and the initial focus happen on the first show only, so a
    // window shown again keeps its place and focus.
    if (mOpened)
        return;
    mOpened = true;
    CentreWindow(this);
    mVersionLabel->setText(Version::Text());
    mUserField->setFocus();
}

void LoginWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The dark fill covers the whole window, menu bar included. The backdrop covers only the
    // designed area, or everything when no menu bar was added.
    painter.fillRect(rect(), QColor(0x33, 0x33, 0x33));
    if (mBackdrop->isValid())
        mBackdrop->render(&painter, QRectF(mContent ? mContent->geometry() : rect()));
}

void LoginWindow::keyPressEvent(QKeyEvent* event) {
    // Return presses the default button, as it would in a dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Return or Enter that reaches the window starts a sign-in. Other keys get the normal
        // handling.
        mConnectButton->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LoginWindow::ShowRefusal() {
    mRefusalLabel->show();
    mPasswordField->clear();
    mPasswordField->setFocus();
}

void LoginWindow::OnConnectButton() {
    // An earlier refusal message goes away as a new try starts. Empty fields are passed on as
    // well, and when no tokens are stored ConnectWindowOpened sends the person back to sign-in.
    mRefusalLabel->hide();
    mContext.authenticator.ConnectWith(mUserField->text(), mPasswordField->text());
}

void LoginWindow::OnForgotPasswordButton() {
    // Opens the service's password reset page in the system's default browser.
    QDesktopServices::openUrl(mContext.authenticator.PasswordResetAddress());
}
