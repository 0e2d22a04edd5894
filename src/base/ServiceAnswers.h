#pragma once

#include <QObject>

// Rings whenever the service's own host gave a real answer to any request (a chooser's list, a
// download's token), not an error page from something in between. The connection layer cannot
// know who cares (the sign-in check, which ends an outage early), so it reports here, through
// the context every part already holds.
class ServiceAnswers : public QObject {
    Q_OBJECT
public:
    ServiceAnswers() = default;
    void Report() { emit Answered(); }

signals:
    // Delivered at once, before the request's own result: a listener sees it while the request
    // that answered is still its own.
    void Answered();
};
