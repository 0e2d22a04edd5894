/*
 * Shows alerts and questions through one lazily created instance that is never deleted and also
 * holds the test state. Each call emits Shown with its text first. In capture mode the text is
 * recorded instead of a dialog being shown, and Ask returns queued answers in order, then Cancel
 * once the queue is empty. ClearCaptured empties both the captured texts and the answer queue.
 */
#include "app/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

MessageBox* MessageBox::instance() {
    static MessageBox* box = new MessageBox();
    return box;
}

void MessageBox::Alert(const QString& text, QWidget* parent) {
    MessageBox* self = instance();
    emit self->Shown(text);
    if (self->mCapture) {
        self->mCaptured << text;
        return;
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Reelmont"), text, QMessageBox::Ok,
                    parent);
    box.exec();
}

MessageBox::Answer MessageBox::Ask(const QString& message, const QString& explanation,
                                   const QString& actionCaption, const QString& cancelCaption,
                                   const QString& alternateCaption, QWidget* parent, Icon icon) {
    MessageBox* self = instance();
    // Recorded even in capture mode, so LastIcon reports the icon of a question that was never
    // shown.
    self->mLastIcon = icon;
    emit self->Shown(message);
    if (self->mCapture) {
        self->mCaptured << message;
        return self->mAnswers.isEmpty() ? Cancel : self->mAnswers.takeFirst();
    }
    QMessageBox box(icon == Icon::Caution ? QMessageBox::Warning : QMessageBox::Question,
                    QStringLiteral("Reelmont"), message, QMessageBox::NoButton, parent);
    box.setInformativeText(explanation);
    QPushButton* action = box.addButton(actionCaption, QMessageBox::AcceptRole);
    // An empty caption adds no button; without a cancel button no escape button is set.
    QPushButton* cancel =
        cancelCaption.isEmpty() ? nullptr : box.addButton(cancelCaption, QMessageBox::RejectRole);
    QPushButton* alternate = alternateCaption.isEmpty()
                                 ? nullptr
                                 : box.addButton(alternateCaption, QMessageBox::DestructiveRole);
    box.setDefaultButton(action);
    if (cancel)
        box.setEscapeButton(cancel);
    box.exec();
    // Any outcome other than the action or alternate button, including the cancel button, returns
    // Cancel.
    if (box.clickedButton() == action)
        return Action;
    if (alternate && box.clickedButton() == alternate)
        return Alternate;
    return Cancel;
}

MessageBox::Icon MessageBox::LastIcon() {
    return instance()->mLastIcon;
}

void MessageBox::SetCapture(bool on) {
    instance()->mCapture = on;
}
bool MessageBox::Capturing() {
    return instance()->mCapture;
}
void MessageBox::PushAnswer(Answer answer) {
    instance()->mAnswers << answer;
}
QStringList MessageBox::Captured() {
    return instance()->mCaptured;
}
void MessageBox::ClearCaptured() {
    instance()->mCaptured.clear();
    instance()->mAnswers.clear();
}
