#pragma once

#include "net/HttpConnection.h"

// One account-validation request of UserAuthenticator. UserAuthenticator connects its Completed
// signal and deletes it once the answer is handled (UserAuthenticator::SendRequest).
class validateSocket final : public HttpConnection {
public:
    using HttpConnection::HttpConnection;
};
