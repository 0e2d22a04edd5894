#pragma once

#include "net/HttpConnection.h"

// One password-grant request of UserAuthenticator. UserAuthenticator connects its Completed signal
// and deletes it once the answer is handled (UserAuthenticator::SendRequest).
class loginSocket final : public HttpConnection {
public:
    using HttpConnection::HttpConnection;
};
