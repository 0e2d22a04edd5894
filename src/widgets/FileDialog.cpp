/*
 * Shows open and save file dialogs and hands the chosen paths to a callback once the dialog
 * closes. Before showing anything, each Get function takes the next queued answer if one was
 * pushed, and it always counts the request and records its type names. Otherwise it builds a
 * dialog, opens it with open() so the call returns at once, and delivers the result from the
 * finished signal, deleting the dialog later. A context object, when given, cancels delivery if it
 * is destroyed while the dialog is open.
 */
#include "widgets/FileDialog.h"

#include "base/FileTypes.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QList>
#include <QPointer>
#include <functional>

namespace FileDialog {
namespace {
// Queued answers, the number of requests since the last ClearAnswers, and the type names of the
// latest request, shared by every caller.
struct State {
    QList<QStringList> answers;
    int asked = 0;
    QString lastTypes;
};
State& state() {
    static State s;
    return s;
}

// Counts and records every request even when no answer is queued; answers are taken first in,
// first out.
bool takePreset(const QString& typeNames, QStringList* answer) {
    State& s = state();
    ++s.asked;
    s.lastTypes = typeNames;
    if (s.answers.isEmpty())
        return false;
    *answer = s.answers.takeFirst();
    return true;
}

// An empty queued list gives an empty path through value(0), which callers treat as a cancelled
// dialog.
bool takePreset(const QString& typeNames, QString* answer) {
    QStringList paths;
    if (!takePreset(typeNames, &paths))
        return false;
    *answer = paths.value(0);
    return true;
}
} // namespace

std::unique_ptr<QFileDialog> OpenDialog(QWidget* parent, const QString& title,
                                        const QString& typeNames, const QString& folder) {
    auto dialog = std::make_unique<QFileDialog>(parent, title, folder);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters(FileTypes::DialogFilters(typeNames));
    return dialog;
}

std::unique_ptr<QFileDialog> SaveDialog(QWidget* parent, const QString& title,
                                        const QString& typeNames, const QString& suggestedName,
                                        const QString& folder) {
    auto dialog = std::make_unique<QFileDialog>(parent, title, folder);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(FileTypes::DialogFilters(typeNames));
    // The first name before any ';' picks the default suffix, so "A;B" uses type A's first suffix.
    const QString first = typeNames.section(QLatin1Char(';'), 0, 0);
    for (const FileType* t : FileTypes::List())
        if (t->Name == first && !t->Suffixes().isEmpty())
            dialog->setDefaultSuffix(t->Suffixes().first());
    dialog->setLabelText(QFileDialog::LookIn, QStringLiteral("Choose destination"));
    dialog->selectFile(suggestedName);
    return dialog;
}

namespace {
// Opens `owned` and hands it with its result to `finished` when it closes, unless `context` has
// gone meanwhile; deletes it after.
void OpenThen(std::unique_ptr<QFileDialog> owned, QObject* context,
              std::function<void(QFileDialog*, int)> finished) {
    // Ownership passes to Qt here: the finished handler calls deleteLater on the dialog.
    QFileDialog* dialog = owned.release();
    QPointer<QObject> guard(context);
    // guarded separates a null context, which never blocks delivery, from a given context that has
    // since been destroyed, which does.
    const bool guarded = context != nullptr;
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, guard, guarded, finished = std::move(finished)](int result) {
                         dialog->deleteLater();
                         if (guarded && !guard)
                             return;
                         finished(dialog, result);
                     });
    dialog->open();
}

// Opens `owned` and hands its one chosen path (empty when cancelled) to `then`.
void Open(std::unique_ptr<QFileDialog> owned, QObject* context, Chosen then) {
    OpenThen(std::move(owned), context, [then = std::move(then)](QFileDialog* dialog, int result) {
        QString path;
        // A cancelled dialog or an empty selection gives an empty path.
        if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
            path = dialog->selectedFiles().first();
        // Some platform dialogs ignore the default suffix.
        if (!path.isEmpty() && dialog->acceptMode() == QFileDialog::AcceptSave &&
            QFileInfo(path).suffix().isEmpty() && !dialog->defaultSuffix().isEmpty())
            path += QLatin1Char('.') + dialog->defaultSuffix();
        if (then)
            then(path);
    });
}
} // namespace

void GetOpenFile(QWidget* parent, const QString& title, const QString& typeNames,
                 const QString& folder, QObject* context, Chosen then) {
    QString answer;
    if (takePreset(typeNames, &answer)) {
        if (then)
            then(answer);
        return;
    }
    Open(OpenDialog(parent, title, typeNames, folder), context, std::move(then));
}

void GetOpenFiles(QWidget* parent, const QString& title, const QString& typeNames,
                  const QString& folder, QObject* context, ChosenFiles then) {
    QStringList answer;
    if (takePreset(typeNames, &answer)) {
        if (then)
            then(answer);
        return;
    }
    std::unique_ptr<QFileDialog> owned = OpenDialog(parent, title, typeNames, folder);
    // ExistingFiles lets the user choose several files, replacing the single-file mode set by
    // OpenDialog.
    owned->setFileMode(QFileDialog::ExistingFiles);
    OpenThen(std::move(owned), context, [then = std::move(then)](QFileDialog* dialog, int result) {
        if (then)
            then(result == QDialog::Accepted ? dialog->selectedFiles() : QStringList());
    });
}

void GetSaveFile(QWidget* parent, const QString& title, const QString& typeNames,
                 const QString& suggestedName, const QString& folder, QObject* context,
                 Chosen then) {
    QString answer;
    if (takePreset(typeNames, &answer)) {
        if (then)
            then(answer);
        return;
    }
    Open(SaveDialog(parent, title, typeNames, suggestedName, folder), context, std::move(then));
}

void PushAnswer(const QString& path) {
    // An empty path queues an empty list, which the next request reports as a cancelled dialog.
    state().answers << (path.isEmpty() ? QStringList() : QStringList{path});
}
void PushAnswers(const QStringList& paths) {
    state().answers << paths;
}
void ClearAnswers() {
    // Resets the queue, the request count and the last type names together.
    state().answers.clear();
    state().asked = 0;
    state().lastTypes.clear();
}
int AskedCount() {
    return state().asked;
}
QString LastTypeNames() {
    return state().lastTypes;
}
} // namespace FileDialog
