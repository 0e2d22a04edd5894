/*
 * Builders for the QR dialogs' window setup and their labels, fields and buttons; each control is
 * parented to the given widget, so the widget owns it.
 */
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The few controls the two QR dialogs build alike.
namespace QRDialogParts {

inline void SetUp(QDialog* dialog, const QString& name, const QSize& size) {
    dialog->setObjectName(name);
    // The window is deleted when closed and cannot be resized.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Brenlow Video Selector"));
    dialog->setFixedSize(size);
    dialog->setSizeGripEnabled(false);
}

inline QLabel* Label(QWidget* parent, const QString& name, const QString& text,
                     const QRect& frame) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(frame);
    return label;
}

inline QLineEdit* Field(QWidget* parent, const QString& name, const QRect& frame) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setGeometry(frame);
    return field;
}

inline QPushButton* Button(QWidget* parent, const QString& name, const QString& caption,
                           const QRect& frame) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(frame);
    // Buttons are not auto-default, so Enter only reaches the one that a dialog itself marks as
    // default.
    button->setAutoDefault(false);
    return button;
}

} // namespace QRDialogParts
