#pragma once

#include "app/FileDialog.h"
#include "app/MessageBox.h"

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
