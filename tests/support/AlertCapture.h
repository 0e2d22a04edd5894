#pragma once

#include "widgets/FileDialog.h"
#include "widgets/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QtTest>

// Captures alerts and presets dialog answers for the life of a test; nothing modal is shown.
class AlertCapture {
public:
    AlertCapture() {
        MessageBox::SetCapture(true);
        MessageBox::ClearCaptured();
        FileDialog::ClearAnswers();
    }
    ~AlertCapture() {
        MessageBox::ClearCaptured();
        FileDialog::ClearAnswers();
    }
    QStringList alerts() const { return MessageBox::Captured(); }
};

// Real alerts for one scope: they open as the program opens them, and the test answers them
// with the pointer, as a user would.
class RealAlerts {
public:
    RealAlerts() : mWas(MessageBox::Capturing()) { MessageBox::SetCapture(false); }
    ~RealAlerts() {
        // Nothing of this scope stays open for the next test.
        for (QMessageBox* box : open())
            delete box;
        MessageBox::SetCapture(mWas);
    }

    // The message boxes shown now, the newest last.
    static QList<QMessageBox*> open() {
        QList<QMessageBox*> boxes;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                boxes << box;
        return boxes;
    }
    static QStringList texts() {
        QStringList out;
        for (QMessageBox* box : open())
            out << box->text();
        return out;
    }
    // The shown box with this text (nullptr when none).
    static QMessageBox* find(const QString& text) {
        for (QMessageBox* box : open())
            if (box->text() == text)
                return box;
        return nullptr;
    }
    // The box that opened last: the one the user can answer.
    static QMessageBox* top() {
        return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    }
    // Waits until a box with this text shows.
    static QMessageBox* waitFor(const QString& text, int ms = 10000) {
        QMessageBox* found = nullptr;
        if (!QTest::qWaitFor([&] { return (found = find(text)) != nullptr; }, ms))
            qWarning("no alert \"%s\"; open: %s", qPrintable(text),
                     qPrintable(texts().join(QStringLiteral(" | "))));
        return found;
    }
    // Clicks the box's button with this caption (its only button when empty).
    static bool press(QMessageBox* box, const QString& caption = {}) {
        if (!box)
            return false;
        for (QAbstractButton* button : box->buttons())
            if (caption.isEmpty() || button->text() == caption) {
                QTest::mouseClick(button, Qt::LeftButton);
                return true;
            }
        return false;
    }

private:
    bool mWas;
};
