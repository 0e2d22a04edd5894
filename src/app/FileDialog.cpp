/*
 * Wraps Qt's open and save dialogs behind a queue of preset answers. Each call first counts itself
 * and records its type names, then takes the oldest preset if one is queued, and shows a real
 * dialog only when the queue is empty. The queue, counter and last type names live in one
 * function-local static that both dialog functions share.
 */
#include "app/FileDialog.h"

#include "app/FileTypes.h"

#include <QFileDialog>
#include <QList>

namespace FileDialog {
namespace {
struct State {
    QList<QString> answers;
    int asked = 0;
    QString lastTypes;
};
State& state() {
    static State s;
    return s;
}

// Counts and records before looking at the queue, so AskedCount and LastTypeNames also cover
// dialogs that are really shown.
bool takePreset(const QString& typeNames, QString* answer) {
    State& s = state();
    ++s.asked;
    s.lastTypes = typeNames;
    if (s.answers.isEmpty())
        return false;
    *answer = s.answers.takeFirst();
    return true;
}
} // namespace

QString GetOpenFile(QWidget* parent, const QString& title, const QString& typeNames,
                    const QString& folder) {
    QString answer;
    if (takePreset(typeNames, &answer))
        return answer;
    return QFileDialog::getOpenFileName(
        parent, title, folder, FileTypes::DialogFilters(typeNames).join(QStringLiteral(";;")));
}

QString GetSaveFile(QWidget* parent, const QString& title, const QString& typeNames,
                    const QString& suggestedName, const QString& folder) {
    QString answer;
    if (takePreset(typeNames, &answer))
        return answer;
    // With folder "/tmp" and name "list.rmpl" the dialog starts at "/tmp/list.rmpl"; an empty
    // folder leaves only the name.
    const QString start =
        folder.isEmpty() ? suggestedName : folder + QLatin1Char('/') + suggestedName;
    return QFileDialog::getSaveFileName(
        parent, title, start, FileTypes::DialogFilters(typeNames).join(QStringLiteral(";;")));
}

void PushAnswer(const QString& path) {
    state().answers << path;
}
void ClearAnswers() {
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
