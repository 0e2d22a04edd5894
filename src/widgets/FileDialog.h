#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QFileDialog;
class QObject;
class QWidget;

// Open and save dialogs. Filters are ";"-joined file type names (see FileTypes). Nothing waits:
// the dialog opens window-modal over `parent` and `then` gets the chosen path (empty when
// cancelled) while `context` lives. Tests preset the next answers so no dialog is shown and
// `then` runs at once; an empty preset answer is a cancelled dialog.
namespace FileDialog {
using Chosen = std::function<void(const QString& path)>;
using ChosenFiles = std::function<void(const QStringList& paths)>;
void GetOpenFile(QWidget* parent, const QString& title, const QString& typeNames,
                 const QString& folder, QObject* context, Chosen then);
// The same, where several files may be chosen at once (none when cancelled).
void GetOpenFiles(QWidget* parent, const QString& title, const QString& typeNames,
                  const QString& folder, QObject* context, ChosenFiles then);
void GetSaveFile(QWidget* parent, const QString& title, const QString& typeNames,
                 const QString& suggestedName, const QString& folder, QObject* context,
                 Chosen then);

// The dialogs the two functions show. A save dialog adds the first type's extension to a name
// typed without one.
std::unique_ptr<QFileDialog> OpenDialog(QWidget* parent, const QString& title,
                                        const QString& typeNames,
                                        const QString& folder = QString());
std::unique_ptr<QFileDialog> SaveDialog(QWidget* parent, const QString& title,
                                        const QString& typeNames, const QString& suggestedName,
                                        const QString& folder = QString());

void PushAnswer(const QString& path);
// The next answer of a dialog that takes several files.
void PushAnswers(const QStringList& paths);
void ClearAnswers();
// How many dialogs were asked for since the last ClearAnswers (shown or answered by a preset).
int AskedCount();
// The type names of the last dialog asked for.
QString LastTypeNames();
} // namespace FileDialog
