#pragma once

#include <QDialog>

class ChooseUserPlaylistWindow;
class HttpConnection;
class ProgressWheel;
class QLabel;
class QLineEdit;
class QPushButton;

// What the new-playlist and rename dialogs share: a name of at least four characters, Save and
// Cancel, and one request to the service while every control waits. Each opening starts with an
// empty name; the dialog is deleted when it closes.
class PlaylistNameDialog : public QDialog {
    Q_OBJECT
public:
    // Save needs a name longer than this (spaces count; nothing is trimmed).
    static constexpr int ShortestName = 4;

    bool isSending() const { return mSending; }

public slots:
    void reject() override;

protected:
    PlaylistNameDialog(ChooseUserPlaylistWindow* manager, const QString& title,
                       const char* connectionName);

    // The name as typed.
    QString Name() const;
    // Builds and sends the request; called by Save when the main playlist has rows.
    virtual void Send() = 0;
    // After any answer or failure: closes, then reloads the manager's list when `reload`.
    void Finish(bool reload);

    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    ChooseUserPlaylistWindow* mManager;
    HttpConnection* mConnection;

private:
    void TextField1_TextChange(const QString& text);
    void PushButton4_Action();
    void PushButton1_Action();

    QLabel* mLabel1;
    QLineEdit* mTextField1;
    ProgressWheel* mProgressWheel1;
    QPushButton* mPushButton1;
    QPushButton* mPushButton4;
    bool mSending = false;
};
