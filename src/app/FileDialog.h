#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QFileDialog;
class QWidget;

// Open and save dialogs. Filters are ";"-joined file type names (see FileTypes). Tests preset
// the next answers so no dialog is shown; an empty preset answer is a cancelled dialog.
namespace FileDialog {
QString GetOpenFile(QWidget* parent, const QString& title, const QString& typeNames,
                    const QString& folder = QString());
QString GetSaveFile(QWidget* parent, const QString& title, const QString& typeNames,
                    const QString& suggestedName, const QString& folder = QString());

// The dialogs the two functions show. A save dialog adds the first type's extension to a name
// typed without one.
std::unique_ptr<QFileDialog> OpenDialog(QWidget* parent, const QString& title,
                                        const QString& typeNames,
                                        const QString& folder = QString());
std::unique_ptr<QFileDialog> SaveDialog(QWidget* parent, const QString& title,
                                        const QString& typeNames, const QString& suggestedName,
                                        const QString& folder = QString());

void PushAnswer(const QString& path);
void ClearAnswers();
// How many dialogs were asked for since the last ClearAnswers (shown or answered by a preset).
int AskedCount();
// The type names of the last dialog asked for.
QString LastTypeNames();
} // namespace FileDialog
