#include "playback/PlaybackSequencer.h"

#include "base/Clock.h"
#include "playback/PlaybackTiming.h"
#include "playlist/PlaylistModel.h"

#include <algorithm>

using SegmentSequence::Player;

PlaybackSequencer::PlaybackSequencer(Host& host, const Clock& clock) : mHost(host), mClock(clock) {}

int PlaybackSequencer::RowCount() const {
    PlaylistModel* list = mPlaylist;
    return list ? list->RowCount() : 0;
}

void PlaybackSequencer::Opened() {
    if (!mClosed && !mAhead.started && !mPlaybackStarted)
        PrepareAhead();
}

void PlaybackSequencer::BeginPlayback() {
    if (mClosed || mPlaybackStarted)
        return;
    mPlaybackStarted = true;
    mStepArmed = true;
    mHost.ArmStep();
}

void PlaybackSequencer::Step() {
    mStepArmed = false;
    if (mClosed)
        return;
    Advance();
    if (mRightHeld)
        TrySkip();
}

void PlaybackSequencer::HandedBack() {
    if (mClosed)
        return;
    Advance();
    if (mRightHeld)
        TrySkip();
}

void PlaybackSequencer::Advance() {
    mBlackUntilMs = -1;
    mPrepareAtMs = -1;
    if (RowCount() == 0) {
        mWaiting = false;
        return;
    }
    if (!AheadHolds())
        PrepareAhead();
    if (mAhead.waitsForDownloads && mPlaybackStarted) {
        mAhead.waitsForDownloads = false;
        PrepareRow(mAhead.rows.takeLast().first);
    }
    if (!mAhead.done) {
        // The current picture stays until the next one is ready.
        mWaiting = true;
        return;
    }
    mWaiting = false;
    const Ahead ahead = mAhead;
    mAhead = Ahead();
    for (qsizetype i = 0; i + 1 < ahead.rows.size(); ++i) {
        const auto& [row, cells] = ahead.rows[i];
        mHost.PassOver(row, cells, ahead.missingRows.contains(row));
    }
    const auto& [row, cells] = ahead.rows.last();
    mCurrentSegment = row;
    if (ahead.allFailed) {
        // Nothing in the playlist plays: black for the give-up time, then everything again.
        mHost.PassOver(row, cells, ahead.missingRows.contains(row));
        mHost.ShowBlack(row);
        mBlackUntilMs = mClock.MonotonicMs() + PlaybackTiming::GiveUpMs();
        Wake();
        return;
    }
    if (ahead.serial)
        mHost.ShowPrepared(ahead.serial, row);
    else
        mHost.StartPlain(row, cells);
    if (!mClosed)
        PrepareBeforeEnd(ahead.serial ? ahead.lengthMs : -1);
}

void PlaybackSequencer::PrepareBeforeEnd(qint64 lengthMs) {
    const int count = RowCount();
    if (lengthMs <= 0 || count == 0) {
        mHost.PrepareSoon();
        return;
    }
    // A movie shorter than the give-up time keeps its last picture until then.
    const qint64 segmentMs = std::max<qint64>(lengthMs, PlaybackTiming::GiveUpMs());
    const Player next = SegmentSequence::PlayerFor(
        mPlaylist->At(SegmentSequence::NextRow(mCurrentSegment, count)).KindType());
    const qint64 margin = next == Player::ZUNO ? ServicePrepareMarginMs : PrepareMarginMs;
    if (segmentMs <= margin) {
        mHost.PrepareSoon();
        return;
    }
    mPrepareAtMs = mClock.MonotonicMs() + segmentMs - margin;
    Wake();
}

void PlaybackSequencer::PrepareNext() {
    if (mClosed || mAhead.started)
        return;
    PrepareAhead();
}

void PlaybackSequencer::PrepareAhead() {
    DropAhead();
    const int count = RowCount();
    if (count == 0)
        return;
    mAhead.started = true;
    mAhead.from = mCurrentSegment;
    PrepareRow(SegmentSequence::NextRow(mCurrentSegment, count));
}

void PlaybackSequencer::PrepareRow(int row) {
    Segment cells;
    const int count = RowCount();
    for (;;) {
        cells = mPlaylist->At(row);
        mAhead.rows.append({row, cells});
        const Player which = SegmentSequence::PlayerFor(cells.KindType());
        // YouTube pages are not prepared ahead: their title protocol starts playing when they
        // load.
        if (which != Player::File && which != Player::ZUNO) {
            mAhead.done = true;
            return;
        }
        // Its file may still be coming in, or be fetched again: prepared once the downloads are
        // done. A file already in that the step leaves alone is opened meanwhile, so the first
        // segment starts as soon as the step ends rather than a token and a first frame later.
        if (which == Player::ZUNO && !mPlaybackStarted && !mHost.VideoFresh(cells)) {
            mAhead.waitsForDownloads = true;
            return;
        }
        if (which != Player::ZUNO || (mHost.VideoIn(cells) && !mOffline))
            break;
        // Its download failed and is tried again meanwhile, or the service cannot be reached to
        // give it a token: passed over at once, without black and without a request that would
        // fail.
        mAhead.missingRows.append(row);
        if (mAhead.rows.size() >= count) {
            mAhead.allFailed = true;
            mAhead.done = true;
            return;
        }
        row = SegmentSequence::NextRow(row, count);
    }
    mAhead.serial = mHost.Prepare(row, cells);
    if (!mAhead.serial)
        mAhead.done = true;
}

void PlaybackSequencer::Prepared(int serial, qint64 lengthMs) {
    // A report of a player dropped since is stale, whatever player came after it.
    if (mClosed || serial == 0 || serial != mAhead.serial)
        return;
    mAhead.done = true;
    mAhead.lengthMs = lengthMs;
    if (mWaiting) {
        Advance();
        if (mRightHeld)
            TrySkip();
    }
}

void PlaybackSequencer::PrepareFailed(int serial) {
    if (mClosed || serial == 0 || serial != mAhead.serial)
        return;
    mAhead.serial = 0;
    mHost.Drop(serial);
    const int count = RowCount();
    if (count == 0 || mAhead.rows.size() >= count) {
        mAhead.allFailed = true;
        mAhead.done = true;
    } else {
        PrepareRow(SegmentSequence::NextRow(mAhead.rows.last().first, count));
    }
    if (mAhead.done && mWaiting) {
        Advance();
        if (mRightHeld)
            TrySkip();
    }
}

bool PlaybackSequencer::AheadHolds() const {
    PlaylistModel* list = mPlaylist;
    if (!mAhead.started || mAhead.from != mCurrentSegment || mAhead.rows.isEmpty() || !list)
        return false;
    const int count = list->RowCount();
    int row = SegmentSequence::NextRow(mCurrentSegment, count);
    for (const auto& [seen, cells] : mAhead.rows) {
        if (seen != row || list->At(row) != cells)
            return false;
        row = SegmentSequence::NextRow(row, count);
    }
    return true;
}

void PlaybackSequencer::DropAhead() {
    const int serial = mAhead.serial;
    mAhead = Ahead();
    if (serial)
        mHost.Drop(serial);
}

void PlaybackSequencer::VideoArrived(const QString& slug) {
    LookAgain(slug);
}

void PlaybackSequencer::SetOffline(bool offline) {
    mOffline = offline;
    // Service videos wait for the service; they join the loop again as soon as it answers.
    if (!offline)
        LookAgain(QString());
}

void PlaybackSequencer::LookAgain(const QString& slug) {
    if (!mPlaybackStarted || mClosed)
        return;
    // Nothing else could play: what came back need not wait for the black give-up time.
    if (Blacked()) {
        Advance();
        return;
    }
    // Rows prepared ahead passed it over: looked at again, so it plays at this turn.
    const bool passedOver =
        std::any_of(mAhead.rows.cbegin(), mAhead.rows.cend(), [&](const auto& r) {
            return slug.isEmpty() ? mAhead.missingRows.contains(r.first)
                                  : r.second.SourceText() == slug;
        });
    if (passedOver && !mWaiting) {
        DropAhead();
        mHost.PrepareSoon();
    }
}

void PlaybackSequencer::RightArrowDown() {
    mRightHeld = true;
    TrySkip();
}

void PlaybackSequencer::RightArrowUp() {
    mRightHeld = false;
    mSkipRetryMs = -1;
}

void PlaybackSequencer::TrySkip() {
    mSkipRetryMs = -1;
    // While the content is still coming in (the token included), playback has not begun:
    // nothing to skip.
    if (mClosed || mHost.ContentComing())
        return;
    const qint64 now = mClock.MonotonicMs();
    if (!mSkipRule.Accept(now, StepPending())) {
        // Held down, the arrow is taken again in the next second; a pending step tries it
        // again when it has run.
        if (mRightHeld && !StepPending()) {
            mSkipRetryMs = mSkipRule.NextAcceptMs();
            Wake();
        }
        return;
    }
    mHost.CloseCurrent();
    Advance();
    // Still held: the next skip is due once the next second begins.
    if (mRightHeld && !mClosed) {
        mSkipRetryMs = mSkipRule.NextAcceptMs();
        Wake();
    }
}

void PlaybackSequencer::TimeReached() {
    if (mClosed)
        return;
    mWakeAtMs = -1;
    const qint64 now = mClock.MonotonicMs();
    if (mSkipRetryMs >= 0 && now >= mSkipRetryMs && mRightHeld)
        TrySkip();
    if (mBlackUntilMs >= 0 && now >= mBlackUntilMs)
        Advance();
    if (mPrepareAtMs >= 0 && now >= mPrepareAtMs) {
        mPrepareAtMs = -1;
        mHost.PrepareSoon();
    }
    Wake();
}

void PlaybackSequencer::Wake() {
    qint64 at = -1;
    for (const qint64 due : {mBlackUntilMs, mSkipRetryMs, mPrepareAtMs})
        if (due >= 0 && (at < 0 || due < at))
            at = due;
    // The host's one timer already runs for that moment.
    if (at < 0 || at == mWakeAtMs)
        return;
    mWakeAtMs = at;
    mHost.WakeAfter(std::max<qint64>(0, at - mClock.MonotonicMs()));
}

void PlaybackSequencer::StartOver() {
    if (mClosed)
        return;
    mCurrentSegment = -1;
    // Before the first step the first row is prepared already, and checked against the rows as
    // they stand when the step comes.
    if (!mPlaybackStarted)
        return;
    if (Blacked() || mWaiting) {
        Advance();
        return;
    }
    DropAhead();
    mHost.PrepareSoon();
}

void PlaybackSequencer::Close() {
    mClosed = true;
    mWaiting = false;
    mStepArmed = false;
    mRightHeld = false;
    mBlackUntilMs = -1;
    mSkipRetryMs = -1;
    mPrepareAtMs = -1;
    DropAhead();
}
