// The answers that are one JSON object: the oEmbed look-up of a YouTube title and the update
// check's latest build. The first byte is our own build number for the update check; the rest is
// the body.
#include "FuzzSupport.h"
#include "choosers/YouTubeLink.h"
#include "net/CheckForUpdates.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::App();
    if (size == 0)
        return 0;
    const QByteArray body = Fuzz::Bytes(data + 1, size - 1);

    if (const Outcome<QString> title = YouTubeLink::TitleOf(body))
        FUZZ_CHECK(QJsonDocument::fromJson(body).object().value(QStringLiteral("title")) ==
                   title.Value());

    const int ownBuild = 250 + data[0];
    FUZZ_CHECK(!CheckForUpdates::NewerBuildUrl(404, body, ownBuild));
    if (const Outcome<QString> url = CheckForUpdates::NewerBuildUrl(200, body, ownBuild)) {
        // Only a secure web page is ever opened, and only for a higher build.
        const QUrl page(url.Value());
        FUZZ_CHECK(page.scheme() == QLatin1String("https"));
        FUZZ_CHECK(!page.host().isEmpty());
        FUZZ_CHECK(
            QJsonDocument::fromJson(body).object().value(QStringLiteral("build")).toDouble() >
            ownBuild);
    }
    return 0;
}
