#pragma once

#include <QObject>
#include <QStringList>

class QWidget;

// Every alert and message dialog goes through here. Tests turn on capture: alerts are recorded
// and announced instead of shown, and questions take preset answers, so nothing blocks.
class MessageBox : public QObject {
    Q_OBJECT
public:
    enum Answer { Action, Cancel, Alternate };
    enum class Icon { Question, Caution };

    static MessageBox* instance();

    // A modal alert with one OK button.
    static void Alert(const QString& text, QWidget* parent = nullptr);
    // A message dialog; returns which button was pressed. Empty captions hide that button.
    static Answer Ask(const QString& message, const QString& explanation,
                      const QString& actionCaption, const QString& cancelCaption,
                      const QString& alternateCaption = QString(), QWidget* parent = nullptr,
                      Icon icon = Icon::Question);

    // Test seam.
    static void SetCapture(bool on);
    static bool Capturing();
    static void PushAnswer(Answer answer);
    static QStringList Captured();
    static void ClearCaptured();
    // The icon of the last question asked.
    static Icon LastIcon();

signals:
    // Emitted for every alert and question, shown or captured.
    void Shown(const QString& text);

private:
    MessageBox() = default;
    bool mCapture = false;
    QList<Answer> mAnswers;
    QStringList mCaptured;
    Icon mLastIcon = Icon::Question;
};
