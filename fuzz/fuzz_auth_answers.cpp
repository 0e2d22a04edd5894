// The sign-in flow's answers: the token endpoint (password and refresh grants) and the account
// validation. The first byte picks the answer; the rest is its body.
#include "FuzzSupport.h"
#include "account/UserAuthenticator.h"
#include "base/Prefs.h"
#include "base/ServiceContext.h"
#include "base/SystemLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::App();
    if (size == 0)
        return 0;
    const QByteArray body = Fuzz::Bytes(data + 1, size - 1);

    const Outcome<UserAuthenticator::Tokens> token = UserAuthenticator::ReadTokenAnswer(body);
    FUZZ_CHECK(!token ||
               (!token.Value().accessToken.isEmpty() && !token.Value().refreshToken.isEmpty()));
    const Outcome<UserAuthenticator::Account> account = UserAuthenticator::ReadAccountAnswer(body);
    FUZZ_CHECK(!account || !account.Value().name.isEmpty());

    // The handlers, with a store in memory (never saved), fresh for every input; what they log
    // is kept in memory too.
    SystemLog::SetCapture(true);
    static Prefs prefs(QStringLiteral("ReelmontFuzz"));
    prefs = Prefs(QStringLiteral("ReelmontFuzz"));
    prefs.Set(PrefKey::AccessToken, QStringLiteral("a"));
    prefs.Set(PrefKey::RefreshToken, QStringLiteral("r"));
    prefs.Set(PrefKey::UserId, QStringLiteral("practice@example.com"));
    // Answers are fed in directly: nothing is sent.
    static const ServiceContext context{{}, prefs};
    static UserAuthenticator authenticator(context);
    UserAuthenticator* auth = &authenticator;
    auth->Reset();
    auth->SetUserAccount(QStringLiteral("practice@example.com"));
    auth->SetPassword(QStringLiteral("secret"));
    switch (data[0] % 3) {
    case 0:
        auth->OnSignInAnswer(body);
        break;
    case 1:
        auth->OnRefreshAnswer(body);
        break;
    default:
        auth->OnValidateAnswer(body);
        break;
    }
    // Tokens are kept only from an answer that had both.
    if (data[0] % 3 != 2 && token)
        FUZZ_CHECK(prefs.Get(PrefKey::AccessToken).toString() == token.Value().accessToken);
    auth->Reset();
    SystemLog::ClearCaptured();
    return 0;
}
