#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QMessageBox;
class QWidget;

// Every alert and message dialog goes through here. Nothing waits for an answer: a box opens
// (window-modal over its parent's window, application-modal without a parent) and what follows
// it runs in a continuation when it closes. A continuation is tied to a context object and never
// runs once that object is gone; a parent that is deleted takes its open box with it.
// Texts are shown as plain text: they may come from the service or a file.
// Tests turn on capture: alerts are recorded and announced instead of shown, questions take
// preset answers, and continuations run at once.
class MessageBox : public QObject {
    Q_OBJECT
public:
    enum Answer { Action, Cancel, Alternate };
    enum class Icon { Question, Caution };

    // An alert with one OK button; `then` runs after OK while `context` lives (no context: the
    // box itself, so it always runs).
    static void Alert(const QString& text, QWidget* parent = nullptr, QObject* context = nullptr,
                      std::function<void()> then = {});
    // The same with the reason under the fixed text, as the box's informative text (cut to a
    // few hundred characters; the whole reason belongs in the log).
    static void AlertWithReason(const QString& text, const QString& reason,
                                QWidget* parent = nullptr, QObject* context = nullptr,
                                std::function<void()> then = {});
    // Alerts in turn, each opening when the one before is answered; then `then`.
    static void Alerts(const QStringList& texts, QWidget* parent, QObject* context,
                       std::function<void()> then = {});
    // A message dialog; `then` gets which button was pressed (Cancel when the box is closed
    // otherwise). Empty captions hide that button.
    struct Question {
        QString message;
        QString explanation;
        QString actionCaption;
        QString cancelCaption;
        QString alternateCaption;
        Icon icon = Icon::Question;
    };
    static void Ask(const Question& question, QWidget* parent, QObject* context,
                    std::function<void(Answer)> then);

    // An information box with its own title (the About box); nothing follows it.
    static void Inform(const QString& title, const QString& text, QWidget* parent);

    // Boxes open now (not captured).
    static int OpenCount();

    // Test seam.
    static void SetCapture(bool on);
    static bool Capturing();
    static void PushAnswer(Answer answer);
    static QStringList Captured();
    // The reason of each captured alert, in the same order (empty for an alert without one).
    static QStringList CapturedReasons();
    static void ClearCaptured();
    // The icon of the last question asked.
    static Icon LastIcon();
    // `slot` gets the text of every alert and question, shown or captured, while `context` lives.
    static QMetaObject::Connection OnShown(QObject* context,
                                           std::function<void(const QString& text)> slot);

signals:
    // Emitted for every alert and question, shown or captured (see OnShown).
    void Shown(const QString& text);

private:
    MessageBox() = default;
    // The state behind the static calls; nobody else reaches it.
    static MessageBox* Self();
    // Shows `box` and calls `done` with the clicked button when it closes, then deletes it.
    static void Open(QMessageBox* box, QObject* context,
                     std::function<void(QMessageBox* box)> done);

    bool mCapture = false;
    QList<Answer> mAnswers;
    QStringList mCaptured;
    QStringList mCapturedReasons;
    Icon mLastIcon = Icon::Question;
    int mOpen = 0;
};
