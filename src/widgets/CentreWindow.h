#pragma once

class QWidget;

// Puts a window in the middle of the main screen.
void CentreWindow(QWidget* window);
