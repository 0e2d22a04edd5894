#pragma once

#include <QObject>
#include <QString>

class QTimer;

// The TV over HDMI-CEC, through libcec loaded at run time: a PC without the library or without
// an adapter runs unchanged. Every call into libcec may wait on the adapter for seconds, so this
// object lives in a thread of its own; it is asked and answers by queued calls and signals.
//
// TVs miss commands (field reports: some take the third one), so each is sent again, a few
// seconds apart, until the TV reports the power state asked for.
class CecLink : public QObject {
    Q_OBJECT
public:
    static constexpr int Attempts = 3;
    static constexpr int AttemptGapMs = 3000;

    explicit CecLink(const QString& library, QObject* parent = nullptr);
    ~CecLink() override;

    // Standby, or power on and make us the TV's active source. A newer request replaces one
    // still being tried.
    void Ask(bool standby);

signals:
    // The TV reports the state asked for (confirmed), or did not after every try (`problem`
    // says so), or CEC is not available (then Unavailable came first).
    void Answered(bool standby, bool confirmed, const QString& problem);
    // The library or an adapter is missing, or would not open.
    void Unavailable(const QString& why);

private:
    struct Api;

    bool Open();
    void Send();
    void Check();
    void Close();

    QString mLibraryName;
    void* mLibrary = nullptr;
    Api* mApi = nullptr;
    // libcec's connection (libcec_connection_t), opened on an adapter once mOpen.
    void* mConnection = nullptr;
    bool mOpen = false;
    // The library cannot be used at all: never tried again.
    bool mGaveUp = false;
    bool mStandby = false;
    int mAttempt = 0;
    QTimer* mCheck;
};
