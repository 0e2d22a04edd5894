// The cloud playlist manager's list answers: the practices of the account and the playlists of a
// practice, and the paths and bodies built from what they hold. The first byte picks the reader;
// the rest is the body.
#include "FuzzSupport.h"
#include "choosers/CloudPlaylists.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonObject Object(const QByteArray& json) {
    return QJsonDocument::fromJson(json).object();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::App();
    if (size == 0)
        return 0;
    const QByteArray body = Fuzz::Bytes(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        const Outcome<QList<CloudPlaylists::Practice>> practices =
            CloudPlaylists::ReadPractices(body);
        if (!practices)
            return 0;
        for (const CloudPlaylists::Practice& practice : practices.Value()) {
            const QString path = CloudPlaylists::PracticePlaylistsPath(practice.id);
            FUZZ_CHECK(
                Fuzz::OneSegmentUnder(path, QStringLiteral("/api/user-playlist/practice/")) ||
                CloudPlaylists::IdText(practice.id).isEmpty());
            // The practice goes back exactly as it came.
            const QJsonObject created = Object(CloudPlaylists::NewPlaylistBody(
                QStringLiteral("name"), QStringLiteral("1\t2"), practice.id, 17));
            FUZZ_CHECK(created.value(QStringLiteral("practice")) == practice.id);
        }
        return 0;
    }
    const Outcome<QList<CloudPlaylists::Playlist>> playlists = CloudPlaylists::ReadPlaylists(body);
    if (!playlists)
        return 0;
    for (const CloudPlaylists::Playlist& playlist : playlists.Value()) {
        FUZZ_CHECK(!playlist.id.isEmpty());
        for (qsizetype i = 0; i < playlist.id.size(); ++i)
            FUZZ_CHECK(playlist.id.at(i).isDigit() || (i == 0 && playlist.id.at(i) == u'-'));
        FUZZ_CHECK(Fuzz::OneSegmentUnder(CloudPlaylists::PlaylistPath(playlist.id),
                                         QStringLiteral("/api/user-playlist/")));
        FUZZ_CHECK(playlist.lastModified.size() <= 10);
        FUZZ_CHECK(!playlist.content.contains(u'\r'));
        // What is written back reads back the same.
        FUZZ_CHECK(Object(CloudPlaylists::UpdateBody(playlist.content))
                       .value(QStringLiteral("content"))
                       .toString() == playlist.content);
        const QJsonObject renamed = Object(CloudPlaylists::RenameBody(playlist.name, playlist.id));
        FUZZ_CHECK(renamed.value(QStringLiteral("name")).toString() == playlist.name);
        FUZZ_CHECK(renamed.value(QStringLiteral("id")).toString() == playlist.id);
    }
    return 0;
}
