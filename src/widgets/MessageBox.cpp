/*
 * Routes every alert, question and information box through one hidden MessageBox object that Self
 * creates on first use. Each public call emits Shown with its text. It then either records the
 * text and runs the continuation at once (capture on), or builds a QMessageBox parented to the
 * caller's widget and hands it to Open. Open makes the box plain text, picks its modality, counts
 * it in mOpen until it is destroyed, and runs the continuation on finished only while the context
 * object lives. Capture, preset answers and the recorded texts are state that every static call
 * shares.
 */
#include "widgets/MessageBox.h"

#include "base/OutsideText.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {
// Outside text stays text: no markup, no images, no links that open by themselves.
void MakePlain(QMessageBox* box) {
    box->setTextFormat(Qt::PlainText);
    // The box's own setting covers only its main text, and the informative text sits in a separate
    // child label. So every QLabel child is switched as well, and link activation by mouse and
    // keyboard is taken away.
    for (QLabel* label : box->findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
        label->setOpenExternalLinks(false);
        label->setTextInteractionFlags(
            label->textInteractionFlags() &
            ~(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard));
    }
}
} // namespace

MessageBox* MessageBox::Self() {
    // A function-local static: the object is built on the first call of any static function and
    // then kept for the rest of the program, so capture settings, answers and the open count carry
    // over between calls.
    static MessageBox* box = new MessageBox();
    return box;
}

QMetaObject::Connection MessageBox::OnShown(QObject* context,
                                            std::function<void(const QString& text)> slot) {
    // The connection is made on the one Self object, so the slot hears texts from every caller; Qt
    // drops it when context is destroyed.
    return connect(Self(), &MessageBox::Shown, context, std::move(slot));
}

void MessageBox::Open(QMessageBox* box, QObject* context,
                      std::function<void(QMessageBox* box)> done) {
    MessageBox* self = Self();
    // Callers set their texts before calling Open, so MakePlain finds the labels those texts are
    // shown in.
    MakePlain(box);
    // Window-modal over the parent's window; with no parent, over the whole program.
    box->setWindowModality(box->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    // Counted up here and down only by the destroyed connection below, so OpenCount follows the
    // box's lifetime rather than its visibility.
    ++self->mOpen;
    // Counted down however the box ends, also when its parent takes it along.
    QObject::connect(box, &QObject::destroyed, self, [self] { --self->mOpen; });
    QPointer<QObject> guard(context);
    // guarded remembers whether a context was given at all: a null context never blocks done,
    // while a given one blocks it once the QPointer has gone null.
    const bool guarded = context != nullptr;
    // The box is the receiver, so this lambda goes away with a box its parent deletes before it
    // finishes.
    QObject::connect(box, &QDialog::finished, box, [box, guard, guarded, done = std::move(done)] {
        box->hide();
        // deleteLater rather than delete: the box is gone from the screen now but is freed only
        // back in the event loop, so done can still read clickedButton from it.
        box->deleteLater();
        if (done && (!guarded || guard))
            done(box);
    });
    // show, not exec: Open returns at once and everything after the answer follows only through
    // finished.
    box->show();
}

void MessageBox::Alert(const QString& text, QWidget* parent, QObject* context,
                       std::function<void()> then) {
    // A null reason leaves the informative text empty and still adds one entry to CapturedReasons,
    // keeping that list one entry per captured alert.
    AlertWithReason(text, QString(), parent, context, std::move(then));
}

void MessageBox::AlertWithReason(const QString& fullText, const QString& reason, QWidget* parent,
                                 QObject* context, std::function<void()> then) {
    MessageBox* self = Self();
    const QString text = OutsideText::Shown(fullText);
    // Emitted before the capture check, so listeners hear the text whether or not a box appears.
    emit self->Shown(text);
    const QString shownReason = OutsideText::Shown(reason);
    // With capture on, both lists grow together and then runs synchronously, before
    // AlertWithReason returns.
    if (self->mCapture) {
        self->mCaptured << text;
        self->mCapturedReasons << shownReason;
        if (then)
            then();
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Reelmont"), text,
                                QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("Alert"));
    box->setInformativeText(shownReason);
    // The continuation ignores the box; the context guard in Open decides whether then runs.
    Open(box, context, [then = std::move(then)](QMessageBox*) {
        if (then)
            then();
    });
}

void MessageBox::Alerts(const QStringList& texts, QWidget* parent, QObject* context,
                        std::function<void()> then) {
    // An empty list ends the chain and runs then at once; the recursive call below arrives here
    // after the last text.
    if (texts.isEmpty()) {
        if (then)
            then();
        return;
    }
    QPointer<QWidget> owner(parent);
    // Like guarded in Open: a null parent never stops the chain, but a parent that was given and
    // has since been deleted stops it.
    const bool parented = parent != nullptr;
    QPointer<QObject> guard(context);
    // Example: for texts {A, B, C} the first Alert shows A; its continuation calls Alerts({B, C}),
    // then Alerts({C}), then Alerts({}), which runs then.
    const QStringList rest = texts.mid(1);
    Alert(texts.first(), parent, context, [rest, owner, parented, guard, then]() {
        // The next alert opens only where the first could still be answered.
        if (parented && !owner)
            return;
        // With capture on, each Alert runs its continuation at once, so the whole chain completes
        // as nested calls before the outer Alerts returns.
        Alerts(rest, owner, guard, then);
    });
}

void MessageBox::Ask(const Question& question, QWidget* parent, QObject* context,
                     std::function<void(Answer)> then) {
    MessageBox* self = Self();
    // Recorded before the capture check, so LastIcon reports questions asked in either mode.
    self->mLastIcon = question.icon;
    const QString message = OutsideText::Shown(question.message);
    emit self->Shown(message);
    if (self->mCapture) {
        self->mCaptured << message;
        self->mCapturedReasons << question.explanation;
        // Preset answers are used first in, first out; with none left, a captured question is
        // answered Cancel.
        const Answer answer = self->mAnswers.isEmpty() ? Cancel : self->mAnswers.takeFirst();
        if (then)
            then(answer);
        return;
    }
    // Caution shows the warning icon; any other Icon shows the question icon.
    auto* box = new QMessageBox(question.icon == Icon::Caution ? QMessageBox::Warning
                                                               : QMessageBox::Question,
                                QStringLiteral("Reelmont"), message, QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("Question"));
    box->setInformativeText(OutsideText::Shown(question.explanation));
    // The action button always exists and is the default, so Return picks it. The cancel and
    // alternate buttons exist only for non-empty captions.
    QPushButton* action = box->addButton(question.actionCaption, QMessageBox::AcceptRole);
    QPushButton* cancel = question.cancelCaption.isEmpty()
                              ? nullptr
                              : box->addButton(question.cancelCaption, QMessageBox::RejectRole);
    QPushButton* alternate =
        question.alternateCaption.isEmpty()
            ? nullptr
            : box->addButton(question.alternateCaption, QMessageBox::DestructiveRole);
    box->setDefaultButton(action);
    // Escape is tied to the cancel button only when there is one.
    if (cancel)
        box->setEscapeButton(cancel);
    Open(box, context, [action, alternate, then = std::move(then)](QMessageBox* answered) {
        if (!then)
            return;
        // Mapping: the action button gives Action and the alternate button gives Alternate. The
        // cancel button, any other button or no clicked button at all gives Cancel.
        QAbstractButton* clicked = answered->clickedButton();
        if (clicked && clicked == action)
            then(Action);
        else if (clicked && alternate && clicked == alternate)
            then(Alternate);
        else
            then(Cancel);
    });
}

void MessageBox::Inform(const QString& title, const QString& text, QWidget* parent) {
    MessageBox* self = Self();
    // In capture, Inform becomes a captured Alert of its text: the title is dropped and Alert does
    // the emitting. Shown for real, Inform emits the text itself.
    if (self->mCapture) {
        Alert(text);
        return;
    }
    emit self->Shown(text);
    auto* box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("Information"));
    // No context and no continuation, yet Open still counts the box and deletes it when it closes.
    Open(box, nullptr, {});
}

int MessageBox::OpenCount() {
    // Captured calls return before reaching Open, so they never add to this count.
    return Self()->mOpen;
}

MessageBox::Icon MessageBox::LastIcon() {
    return Self()->mLastIcon;
}

void MessageBox::SetCapture(bool on) {
    Self()->mCapture = on;
}
bool MessageBox::Capturing() {
    return Self()->mCapture;
}
void MessageBox::PushAnswer(Answer answer) {
    Self()->mAnswers << answer;
}
QStringList MessageBox::Captured() {
    return Self()->mCaptured;
}
QStringList MessageBox::CapturedReasons() {
    return Self()->mCapturedReasons;
}
void MessageBox::ClearCaptured() {
    // Unused preset answers are dropped too, so they cannot answer a later test's questions.
    Self()->mCaptured.clear();
    Self()->mCapturedReasons.clear();
    Self()->mAnswers.clear();
}
