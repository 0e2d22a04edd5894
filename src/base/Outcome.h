#pragma once

#include <QString>
#include <QtGlobal>

#include <utility>

// What a reader gives back: the value it read, or a text that says why there is none. Missing
// is the one kind of failure a caller may treat apart: there was nothing to read (no such
// file), as opposed to something that could not be read. Both carry their text for the log.
// Writers give back Outcome<void>: done, or why not. Dropping either unread loses the reason.
template <typename T> class [[nodiscard]] Outcome {
public:
    Outcome(T value) : mValue(std::move(value)) {}
    static Outcome Failed(QString error) { return Outcome(State::Failed, std::move(error)); }
    static Outcome Missing(QString error) { return Outcome(State::Missing, std::move(error)); }

    bool Ok() const { return mState == State::Ok; }
    explicit operator bool() const { return Ok(); }
    bool IsMissing() const { return mState == State::Missing; }
    // Empty when Ok().
    const QString& Error() const { return mError; }

    // Only when Ok().
    const T& Value() const& {
        Q_ASSERT(Ok());
        return mValue;
    }
    T&& Value() && {
        Q_ASSERT(Ok());
        return std::move(mValue);
    }
    T ValueOr(T fallback) const { return Ok() ? mValue : std::move(fallback); }

private:
    enum class State { Ok, Missing, Failed };
    Outcome(State state, QString error) : mValue(), mState(state), mError(std::move(error)) {}

    T mValue;
    State mState = State::Ok;
    QString mError;
};

// A step with nothing to give back: done, or why not.
template <> class [[nodiscard]] Outcome<void> {
public:
    Outcome() = default;
    static Outcome Failed(QString error) {
        Outcome failed;
        failed.mFailed = true;
        failed.mError = std::move(error);
        return failed;
    }

    bool Ok() const { return !mFailed; }
    explicit operator bool() const { return Ok(); }
    const QString& Error() const { return mError; }

private:
    bool mFailed = false;
    QString mError;
};
