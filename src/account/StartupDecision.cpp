/*
 * The checks run in order, so a missing agreement wins over stored tokens, and one token alone
 * leads to sign-in.
 */
#include "account/StartupDecision.h"

#include "base/Prefs.h"

namespace StartupDecision {
FirstWindow Choose(const Prefs& prefs) {
    if (!prefs.HasValue(PrefKey::EulaAgree))
        return FirstWindow::Agreement;
    if (prefs.HasValue(PrefKey::AccessToken) && prefs.HasValue(PrefKey::RefreshToken))
        return FirstWindow::Connect;
    return FirstWindow::Login;
}
} // namespace StartupDecision
