#pragma once

#include <QDialog>

struct ServiceContext;
class HttpConnection;
class PlaylistEditing;
class ProgressWheel;
class QLabel;
class QLineEdit;
class QPushButton;

// What the new-playlist and rename dialogs share: a name of at least four characters, Save and
// Cancel, and one request to the service while every control waits. Each opening starts with an
// empty name; the dialog is deleted when it closes. It works on what it was opened for (the
// practice or playlist id) and tells its opener of a success by Saved.
class PlaylistNameDialog : public QDialog {
    Q_OBJECT
public:
    // Save needs a name longer than this (spaces count; nothing is trimmed).
    static constexpr int ShortestName = 4;

    bool IsSending() const { return mSending; }

signals:
    // The request succeeded; the dialog is closing.
    void Saved();

public slots:
    void reject() override;

protected:
    // `context` is kept by the opener for the dialog's life.
    PlaylistNameDialog(const ServiceContext& context, QWidget* parent, PlaylistEditing* playlist,
                       const QString& title, const char* connectionName);

    // The name as typed.
    QString Name() const;
    // Builds and sends the request; called by Save when the main playlist has rows. False when
    // there is nothing to send it for (no id): then nothing is sent.
    virtual bool Send() = 0;
    // After any answer or failure: closes, then reports Saved when `saved`.
    void Finish(bool saved);

    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    PlaylistEditing* mPlaylist;
    HttpConnection* mConnection;

private:
    void OnNameFieldTextChange(const QString& text);
    void OnSaveButton();
    void OnCancelButton();

    QLabel* mNameLabel;
    QLineEdit* mNameField;
    ProgressWheel* mProgressWheel1;
    QPushButton* mCancelButton;
    QPushButton* mSaveButton;
    bool mSending = false;
};
