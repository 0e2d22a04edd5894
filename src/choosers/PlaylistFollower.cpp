/*
 * Follows one cloud playlist. A single-shot timer paced by the FollowSchedule fires CheckNow,
 * which GETs the practice's playlist list; OnPlaylistsAnswer turns the answer into a stop, an
 * unreachable check or an answered one, and a changed content goes to Fetch. Fetch starts a
 * ContentDownloads for the content's rows, whose Ready, DownloadFinished and Failed signals each
 * call FetchProgressed; that hands the content over through ContentArrived once its videos are on
 * disk or every started download has ended. mDownloads holds the current fetch and mRetrying
 * downloads left running after a hand-over; EndFetch and DropRetries stop and delete them.
 */
#include "choosers/PlaylistFollower.h"

#include "base/Prefs.h"
#include "base/ServiceContext.h"
#include "base/SystemLog.h"
#include "choosers/CloudPlaylists.h"
#include "net/HttpConnection.h"
#include "net/ServiceRequest.h"
#include "playback/ContentCache.h"
#include "playback/ContentDownloads.h"
#include "playlist/PlaylistModel.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace {
constexpr int kRequestTimeoutMs = 60000;
// A list of names in a log line is cut after this many.
constexpr int kNamed = 20;

QString Quoted(const QString& name) {
    return QStringLiteral("\u201c") + name + QStringLiteral("\u201d");
}

// Joins names with commas; with 25 names the first 20 are listed, followed by " and 5 more".
QString Names(const QStringList& names) {
    if (names.isEmpty())
        return QStringLiteral("nothing");
    QString text = names.mid(0, kNamed).join(QStringLiteral(", "));
    if (names.size() > kNamed)
        text += QStringLiteral(" and %1 more").arg(names.size() - kNamed);
    return text;
}
} // namespace

// An unset record is stored as an empty QVariant, which FromPref reads back as unset.
QVariant FollowedPlaylist::ToPref() const {
    if (!IsSet())
        return {};
    // The preferences keep plain values: the record goes in as JSON text.
    const QJsonObject record{{QStringLiteral("playlist_id"), playlistId},
                             {QStringLiteral("practice_id"), practiceId},
                             {QStringLiteral("name"), name},
                             {QStringLiteral("content"), content}};
    return QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

FollowedPlaylist FollowedPlaylist::FromPref(const QVariant& value) {
    // Text that is not a JSON object yields an empty object, so a missing or broken preference
    // reads as unset.
    const QJsonObject record = QJsonDocument::fromJson(value.toString().toUtf8()).object();
    FollowedPlaylist read;
    // The practice id stays a QJsonValue, so a number or a string goes back to the service as it
    // came.
    const QJsonValue practice = record.value(QStringLiteral("practice_id"));
    const QString id = record.value(QStringLiteral("playlist_id")).toString();
    // Half a record follows nothing: it could not be asked for.
    if (id.isEmpty() || !(practice.isDouble() || practice.isString()))
        return read;
    read.playlistId = id;
    read.practiceId = practice;
    read.name = record.value(QStringLiteral("name")).toString();
    read.content = record.value(QStringLiteral("content")).toString();
    return read;
}

PlaylistFollower::PlaylistFollower(const ServiceContext& context, qint64 baseIntervalMs,
                                   QObject* parent)
    : QObject(parent), mContext(context),
      mSchedule(context.clock, baseIntervalMs, QRandomGenerator::global()->generate()),
      mTimer(new QTimer(this)), mGetPlaylists(new HttpConnection(context, this)),
      mFetchingRows(new PlaylistModel(this)) {
    mTimer->setSingleShot(true);
    connect(mTimer, &QTimer::timeout, this, &PlaylistFollower::CheckNow);
    mGetPlaylists->setObjectName(QStringLiteral("FollowGetPlaylists"));
    mGetPlaylists->SetTimeout(kRequestTimeoutMs);
    mGetPlaylists->OnResult(this, &PlaylistFollower::OnPlaylistsAnswer,
                            &PlaylistFollower::OnPlaylistsFailed);
    // While the service was away, any real answer from it (the sign-in check, a download) means
    // it is back: no need to sit out the rest of a long wait.
    if (context.answers)
        connect(context.answers.get(), &ServiceAnswers::Answered, this, [this] {
            // Only while following, after at least one failed check, and with no list request out;
            // the zero-delay single shot runs CheckNow after the current signal has returned.
            if (IsFollowing() && mSchedule.Failures() > 0 && !mGetPlaylists->IsBusy())
                QTimer::singleShot(0, this, &PlaylistFollower::CheckNow);
        });
}

PlaylistFollower::~PlaylistFollower() {
    mGetPlaylists->Abort();
}

qint64 PlaylistFollower::BaseIntervalMs() {
    // The environment is read on the first call only; a missing, non-number or non-positive value
    // gives the one-minute default.
    static const qint64 base = [] {
        bool ok = false;
        const int ms = qEnvironmentVariableIntValue("REELMONT_FOLLOW_INTERVAL_MS", &ok);
        return ok && ms > 0 ? qint64(ms) : FollowSchedule::DefaultBaseMs;
    }();
    return base;
}

void PlaylistFollower::Follow(const FollowedPlaylist& playlist) {
    // The fetch, the background retries and the list request of whatever was followed before are
    // stopped first, so no late answer or download is taken for the new playlist.
    EndFetch();
    DropRetries();
    mGetPlaylists->Abort();
    mFollowed = playlist;
    // The service's content arrives with normalized line ends, so the last copy must match them or
    // every check would look like a change.
    mFollowed.content = Segment::NormalizeLineEnds(playlist.content);
    Store();
    // An unset playlist ends following: the timer stops and no check is scheduled.
    if (!mFollowed.IsSet()) {
        mTimer->stop();
        emit FollowingChanged();
        return;
    }
    mSchedule.Start();
    ScheduleNext();
    emit FollowingChanged();
}

void PlaylistFollower::Resume() {
    const FollowedPlaylist stored =
        FollowedPlaylist::FromPref(mContext.prefs.Get(PrefKey::FollowPlaylist));
    if (!stored.IsSet())
        return;
    mFollowed = stored;
    mSchedule.Start();
    ScheduleNext();
    emit FollowingChanged();
}

void PlaylistFollower::Stop() {
    if (!IsFollowing())
        return;
    SystemLog::error(QStringLiteral("Stopped following the cloud playlist ") +
                     Quoted(mFollowed.name) + QStringLiteral(" (asked for on this computer)"));
    Follow(FollowedPlaylist());
}

void PlaylistFollower::StopBecause(const QString& reason) {
    SystemLog::error(QStringLiteral("Stopped following the cloud playlist ") +
                     Quoted(mFollowed.name) + QStringLiteral(": ") + reason);
    const QString name = mFollowed.name;
    Follow(FollowedPlaylist());
    emit Stopped(name, reason);
}

void PlaylistFollower::Store() {
    mContext.prefs.Set(PrefKey::FollowPlaylist, mFollowed.ToPref());
}

void PlaylistFollower::ScheduleNext() {
    // QTimer takes an int, so a longer wait is cut to the largest int of milliseconds.
    mTimer->start(int(std::min<qint64>(mSchedule.WaitMs(), std::numeric_limits<int>::max())));
}

void PlaylistFollower::CheckNow() {
    // A check while not following, or while a list request is still out, is dropped, so only one
    // list request is out at a time.
    if (!IsFollowing() || mGetPlaylists->IsBusy())
        return;
    // Stopping the timer keeps an early check from being followed by the old wait's; the answer or
    // failure schedules the next one.
    mTimer->stop();
    ServiceRequest::AddApiHeaders(*mGetPlaylists, mContext.prefs);
    mGetPlaylists->Send("GET",
                        ServiceRequest::Address(
                            mContext, CloudPlaylists::PracticePlaylistsPath(mFollowed.practiceId)));
}

void PlaylistFollower::OnPlaylistsFailed(const QString& reason) {
    Unreachable(reason);
}

void PlaylistFollower::Unreachable(const QString& why) {
    if (!IsFollowing())
        return;
    mSchedule.Unreachable();
    // Once per outage is enough for the log.
    if (mSchedule.Failures() == 1)
        SystemLog::error(QStringLiteral("Following ") + Quoted(mFollowed.name) +
                         QStringLiteral(": the service could not be reached (") + why +
                         QStringLiteral("); the last copy plays on"));
    ScheduleNext();
}

void PlaylistFollower::OnPlaylistsAnswer(const QUrl&, int status, const QByteArray& body) {
    if (!IsFollowing())
        return;
    if (status == 401) {
        StopBecause(QStringLiteral("Reelmont was signed out of the practice's account."));
        return;
    }
    if (status == 403 || status == 404) {
        StopBecause(QStringLiteral("The practice is no longer part of this account."));
        return;
    }
    const Outcome<QList<CloudPlaylists::Playlist>> read =
        status == 200 ? CloudPlaylists::ReadPlaylists(body)
                      : Outcome<QList<CloudPlaylists::Playlist>>::Failed(QStringLiteral("status ") +
                                                                         QString::number(status));
    // An error page of something in between is no word of the service.
    if (!read) {
        Unreachable(read.Error());
        return;
    }
    const bool wasAway = mSchedule.Failures() > 0;
    mSchedule.Answered();
    if (wasAway)
        SystemLog::error(QStringLiteral("Following ") + Quoted(mFollowed.name) +
                         QStringLiteral(": the service answers again"));
    const QList<CloudPlaylists::Playlist>& playlists = read.Value();
    // The followed playlist is found by id; one missing from a list that did read ends following.
    const auto found =
        std::find_if(playlists.cbegin(), playlists.cend(),
                     [this](const auto& playlist) { return playlist.id == mFollowed.playlistId; });
    if (found == playlists.cend()) {
        StopBecause(QStringLiteral("It was deleted from the practice's cloud playlists."));
        return;
    }
    if (found->name != mFollowed.name) {
        mFollowed.name = found->name;
        Store();
        emit FollowingChanged();
    }
    // The next check is scheduled before any fetch starts, so checks go on while videos download.
    ScheduleNext();
    if (found->content == mFollowed.content) {
        // Changed and changed back before its videos came: nothing to hand over.
        EndFetch();
        return;
    }
    // A fetch already after this content goes on; a different content ends it and starts again
    // through Fetch, so only the newest content is fetched.
    if (!mFetching || found->content != mFetchingContent)
        Fetch(found->content);
}

void PlaylistFollower::Fetch(const QString& content) {
    EndFetch();
    // A playlist whose rows are all empty counts as having no videos.
    mFetchingRows->LoadPlaylistText(content);
    mFetchingRows->RemoveEmptyRows();
    if (!mFetchingRows->HasSegments()) {
        // An emptied playlist would leave the waiting room black: the last copy plays on.
        SystemLog::error(QStringLiteral("The followed cloud playlist ") + Quoted(mFollowed.name) +
                         QStringLiteral(" has no videos now; the last copy plays on"));
        // The empty content is still stored as the last copy, so the next check sees no change and
        // fetches nothing; nothing is handed over.
        mFollowed.content = content;
        Store();
        return;
    }
    mFetching = true;
    mFetchingContent = content;
    auto* downloads = new ContentDownloads(mContext, this);
    mDownloads = downloads;
    downloads->SetCleansFolder(false);
    // Every kind of progress, failures too, ends in FetchProgressed, which checks the files on
    // disk itself.
    connect(downloads, &ContentDownloads::Ready, this, &PlaylistFollower::FetchProgressed);
    connect(downloads, &ContentDownloads::DownloadFinished, this,
            &PlaylistFollower::FetchProgressed);
    connect(downloads, &ContentDownloads::Failed, this, &PlaylistFollower::FetchProgressed);
    // Retries of an earlier content would write the same files.
    DropRetries();
    downloads->Start(*mFetchingRows, ContentCache::DefaultFolder(), mWide);
}

void PlaylistFollower::FetchProgressed() {
    ContentDownloads* downloads = mDownloads;
    if (!downloads || !mFetching || downloads->IsAskingForToken())
        return;
    const QString folder = ContentCache::DefaultFolder();
    QStringList missing;
    for (const QString& slug : downloads->EduVideoIDsToDownload + downloads->MarkVideoIDsToDownload)
        if (!QFile::exists(ContentCache::FilePath(folder, slug)))
            missing << slug;
    // Still on their way; or none could start yet (no token), so none is worth playing without.
    const bool roundOver =
        downloads->StartedCount() > 0 && downloads->EndedCount() == downloads->StartedCount();
    if (!missing.isEmpty() && !roundOver)
        return;
    const QString content = mFetchingContent;
    if (missing.isEmpty()) {
        EndFetch();
    } else {
        // One video that will not come must not hold the whole new programme back: it is passed
        // over like any missing video, and joins the loop once a retry brings it in.
        mFetching = false;
        mFetchingContent.clear();
        DropRetries();
        // The unfinished downloads become the retries, the earlier ones dropped first; mDownloads
        // lets go of them so EndFetch leaves them running.
        mRetrying = downloads;
        mDownloads = nullptr;
        SystemLog::error(QStringLiteral("The followed cloud playlist ") + Quoted(mFollowed.name) +
                         QStringLiteral(": not downloaded yet, tried again in the background: ") +
                         Names(missing));
    }
    QStringList added;
    QStringList removed;
    Difference(mFollowed.content, content, &added, &removed);
    SystemLog::error(QStringLiteral("The followed cloud playlist ") + Quoted(mFollowed.name) +
                     QStringLiteral(" changed on the service. Added: ") + Names(added) +
                     QStringLiteral(". Removed: ") + Names(removed) + u'.');
    mFollowed.content = content;
    Store();
    emit ContentArrived(content, added, removed);
}

void PlaylistFollower::DropRetries() {
    if (ContentDownloads* retrying = mRetrying) {
        mRetrying = nullptr;
        retrying->StopAll();
        retrying->deleteLater();
    }
}

void PlaylistFollower::EndFetch() {
    mFetching = false;
    mFetchingContent.clear();
    if (ContentDownloads* downloads = mDownloads) {
        // mDownloads is cleared before StopAll, so a signal sent while stopping finds no downloads
        // in FetchProgressed and hands nothing over; deleteLater is needed because this can run
        // inside those downloads' own signal.
        mDownloads = nullptr;
        downloads->StopAll();
        downloads->deleteLater();
    }
}

void PlaylistFollower::Difference(const QString& before, const QString& after, QStringList* added,
                                  QStringList* removed) {
    // Each text is parsed as the playlist would be, empty rows dropped, and each row is named by
    // its title or else its source.
    const auto rows = [](const QString& text) {
        PlaylistModel model;
        model.LoadPlaylistText(text);
        model.RemoveEmptyRows();
        QStringList names;
        for (int row = 0; row < model.RowCount(); ++row) {
            const Segment& segment = model.At(row);
            names << (segment.TitleText().isEmpty() ? segment.SourceText() : segment.TitleText());
        }
        return names;
    };
    QStringList left = rows(before);
    const QStringList right = rows(after);
    added->clear();
    removed->clear();
    // Each name in the new list takes one match off the old; before A, A, B and after A, C give
    // added C and removed A, B.
    for (const QString& name : right) {
        if (const qsizetype at = left.indexOf(name); at >= 0)
            left.removeAt(at);
        else
            added->append(name);
    }
    *removed = left;
}
