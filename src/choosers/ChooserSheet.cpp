/*
 * Provides the common base of the chooser sheets: the window setup, helpers that make labels,
 * buttons and the progress wheel, and the request path from AddConnection through Get to the fill
 * callback. Answers and failures come back through each connection's Completed signal and go
 * either to the subclass's fill or to FailAndClose. Closing in done aborts every connection the
 * sheet has made and sets mClosed, which every later answer checks first.
 */
#include "choosers/ChooserSheet.h"

#include "base/OutsideText.h"
#include "base/ServiceContext.h"
#include "net/HttpConnection.h"
#include "net/ServiceRequest.h"
#include "widgets/MessageBox.h"
#include "widgets/ProgressWheel.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

ChooserSheet::ChooserSheet(const ServiceContext& context, PlaylistEditing* playlist,
                           QWidget* parent, const QString& objectName, const QSize& size,
                           const QString& title)
    : QDialog(parent), mContext(context), mPlaylist(playlist) {
    setObjectName(objectName);
    // The sheet is deleted once closed, so each opening needs a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Sheet);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(title);
    setFixedSize(size);
    setSizeGripEnabled(false);
}

void ChooserSheet::Show() {
    open();
}

HttpConnection* ChooserSheet::AddConnection(const QString& name, const QString& alert,
                                            bool alertBody,
                                            std::function<bool(const QByteArray& body)> fill) {
    auto* connection = new HttpConnection(mContext, this);
    connection->setObjectName(name);
    mConnections.append(connection);
    connect(connection, &HttpConnection::Completed, this,
            [this, alert, alertBody, fill](const RequestResult& result) {
                if (mClosed)
                    return;
                // Checked in order: a failed exchange alerts its reason, a status other than 200
                // alerts the caller's alert, and only a 200 body reaches fill.
                if (!result.answered) {
                    FailAndClose({result.reason});
                    return;
                }
                if (result.status != 200) {
                    QStringList alerts{alert};
                    if (alertBody)
                        alerts.append(OutsideText::FromUtf8(result.body));
                    FailAndClose(alerts);
                    return;
                }
                if (!fill(result.body))
                    FailAndClose({alert});
            });
    return connection;
}

void ChooserSheet::Get(HttpConnection* connection, const QString& path) {
    ServiceRequest::AddApiHeaders(*connection, mContext.prefs);
    connection->SetTimeout(HttpConnection::DefaultTimeoutMs);
    connection->Send("GET", ServiceRequest::Address(mContext, path));
}

void ChooserSheet::FailAndClose(const QStringList& alerts) {
    if (mFailing)
        return;
    // Set before the alerts open, so a second failure arriving while they show adds nothing.
    mFailing = true;
    // The user may close the sheet while an alert is open: then nothing more follows.
    MessageBox::Alerts(alerts, this, this, [this] {
        if (!mClosed)
            reject();
    });
}

QLabel* ChooserSheet::AddLabel(const QString& name, const QString& text, const QRect& frame) {
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    // Captions may carry service text (a category's name): never markup.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(frame);
    return label;
}

QPushButton* ChooserSheet::AddButton(const QString& name, const QString& caption,
                                     const QRect& frame) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setGeometry(frame);
    // Without auto-default, a focused button does not become the Enter key's default.
    button->setAutoDefault(false);
    return button;
}

ProgressWheel* ChooserSheet::AddWheel(const QRect& frame) {
    auto* wheel = new ProgressWheel(this);
    wheel->setObjectName(QStringLiteral("ProgressWheel1"));
    wheel->setGeometry(frame);
    return wheel;
}

void ChooserSheet::done(int result) {
    if (!mClosed) {
        // Set before the aborts, so any answer delivered from here on returns at once in the
        // Completed handler; Closing runs only once even if done is called again.
        mClosed = true;
        for (HttpConnection* connection : std::as_const(mConnections))
            connection->Abort();
        Closing();
    }
    QDialog::done(result);
}
