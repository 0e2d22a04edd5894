/*
 * Picks the first window from the stored preferences: the agreement until it is accepted, then
 * Connect only when both tokens have values, otherwise Login.
 */
#include "app/StartupDecision.h"

#include "app/Prefs.h"

namespace StartupDecision {
FirstWindow Choose(const Prefs& prefs) {
    if (!prefs.HasValue(QStringLiteral("eula_agree")))
        return FirstWindow::Agreement;
    if (prefs.HasValue(QStringLiteral("access_token")) &&
        prefs.HasValue(QStringLiteral("refresh_token")))
        return FirstWindow::Connect;
    return FirstWindow::Login;
}
} // namespace StartupDecision
