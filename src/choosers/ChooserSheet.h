#pragma once

#include <QDialog>
#include <QList>
#include <functional>

struct ServiceContext;
class HttpConnection;
class PlaylistEditing;
class ProgressWheel;
class QLabel;
class QPushButton;

// What the content choosers share: a fixed-size sheet over the main window, made fresh for each
// opening and discarded when it closes, whose list requests go to the service with the bearer
// token and whose failures end in an alert and the sheet closing. A subclass builds its controls,
// names its connections and says what an answer fills.
class ChooserSheet : public QDialog {
    Q_OBJECT
public:
    // Opens the sheet window-modally over its parent and returns at once.
    void Show();
    PlaylistEditing* Playlist() const { return mPlaylist; }

protected:
    // `context` is kept by the opener for the sheet's life.
    ChooserSheet(const ServiceContext& context, PlaylistEditing* playlist, QWidget* parent,
                 const QString& objectName, const QSize& size, const QString& title);
    const ServiceContext& Context() const { return mContext; }

    // A connection control of this sheet, named `name`. Its answer with status 200 goes to
    // `fill`, which returns false when the body is not the list it expects. A status other than
    // 200 shows `alert`, followed by the body as received when `alertBody`; a body that `fill`
    // refuses shows `alert` alone; a failure (no network, time-out, TLS) shows its reason. After
    // any of these alerts the sheet closes.
    HttpConnection* AddConnection(const QString& name, const QString& alert, bool alertBody,
                                  std::function<bool(const QByteArray& body)> fill);
    // Sends GET `path` on `connection` with the service headers and the usual time-out.
    void Get(HttpConnection* connection, const QString& path);
    // Shows the alerts one after the other, then closes the sheet.
    void FailAndClose(const QStringList& alerts);

    QLabel* AddLabel(const QString& name, const QString& text, const QRect& frame);
    QPushButton* AddButton(const QString& name, const QString& caption, const QRect& frame);
    ProgressWheel* AddWheel(const QRect& frame);

    // Every way of closing passes here: pending requests end first, then Closing() runs, so no
    // late answer reaches a closed sheet.
    void done(int result) override;
    virtual void Closing() {}

private:
    const ServiceContext& mContext;
    PlaylistEditing* mPlaylist;
    QList<HttpConnection*> mConnections;
    bool mClosed = false;
    // A failure is being told; the sheet closes after it, so later failures say nothing more.
    bool mFailing = false;
};
