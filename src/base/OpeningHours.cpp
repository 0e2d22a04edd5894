#include "base/OpeningHours.h"

#include <QStringList>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int MinutesPerDay = 24 * 60;
constexpr qint64 MsPerMinute = 60 * 1000;

const std::array<QString, 7> DayAbbreviations = {u"mo"_s, u"tu"_s, u"we"_s, u"th"_s,
                                                 u"fr"_s, u"sa"_s, u"su"_s};
// English whatever the computer's language: the main window's texts are English.
const std::array<QString, 7> DayNames = {u"Monday"_s, u"Tuesday"_s,  u"Wednesday"_s, u"Thursday"_s,
                                         u"Friday"_s, u"Saturday"_s, u"Sunday"_s};

// Reads one text left to right and says where it stopped when it cannot go on.
class Reader {
public:
    explicit Reader(const QString& text) : mText(text) {}

    bool AtEnd() {
        SkipSpaces();
        return mPos >= mText.size();
    }
    // At the end of the current rule: ";" or the end of the text.
    bool AtRuleEnd() { return AtEnd() || mText.at(mPos) == u';'; }
    bool Take(QChar c) {
        SkipSpaces();
        if (mPos < mText.size() && mText.at(mPos) == c) {
            ++mPos;
            return true;
        }
        return false;
    }
    // A word, in any case, not followed by another letter.
    bool TakeWord(const QString& word) {
        SkipSpaces();
        if (mText.mid(mPos, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype after = mPos + word.size();
        if (after < mText.size() && mText.at(after).isLetter())
            return false;
        mPos = after;
        return true;
    }
    bool NextIsDigit() { return !AtEnd() && mText.at(mPos).isDigit(); }
    bool NextIsLetter() { return !AtEnd() && mText.at(mPos).isLetter(); }

    std::optional<int> TakeDay() {
        SkipSpaces();
        const QString two = mText.mid(mPos, 2).toLower();
        const auto found = std::find(DayAbbreviations.begin(), DayAbbreviations.end(), two);
        if (found == DayAbbreviations.end() ||
            (mPos + 2 < mText.size() && mText.at(mPos + 2).isLetter()))
            return std::nullopt;
        mPos += 2;
        return int(found - DayAbbreviations.begin());
    }

    // A time of day as minutes; 24:00 only where it may end a span. Leaves the error text set
    // and the position at the time when it fails.
    std::optional<int> TakeTime(bool mayBeEndOfDay) {
        SkipSpaces();
        const qsizetype start = mPos;
        qsizetype at = mPos;
        int hour = 0;
        while (at < mText.size() && at - start < 2 && mText.at(at).isDigit())
            hour = hour * 10 + mText.at(at++).digitValue();
        if (at == start || at >= mText.size() || mText.at(at) != u':' || at + 2 >= mText.size() ||
            !mText.at(at + 1).isDigit() || !mText.at(at + 2).isDigit() ||
            (at + 3 < mText.size() && mText.at(at + 3).isDigit())) {
            mExpected = u"a time such as 08:00"_s;
            return std::nullopt;
        }
        const int minute = mText.at(at + 1).digitValue() * 10 + mText.at(at + 2).digitValue();
        const int maxHour = mayBeEndOfDay ? 24 : 23;
        if (hour > maxHour || minute > 59 || (hour == 24 && minute != 0)) {
            mExpected =
                mayBeEndOfDay ? u"a time from 00:00 to 24:00"_s : u"a time from 00:00 to 23:59"_s;
            return std::nullopt;
        }
        mPos = at + 3;
        return hour * 60 + minute;
    }

    void SetExpected(QString expected) { mExpected = std::move(expected); }
    qsizetype Position() {
        SkipSpaces();
        return mPos;
    }
    void SetPosition(qsizetype position) { mPos = position; }
    void StartRule() {
        SkipSpaces();
        ++mRule;
    }
    void SkipRuleSeparator() { Take(u';'); }

    // "Rule 2, character 14: expected a time such as 08:00, found "8-12"".
    QString Failure() {
        SkipSpaces();
        qsizetype end = mPos;
        while (end < mText.size() && end - mPos < 12 && !mText.at(end).isSpace() &&
               (end == mPos || mText.at(end) != u';'))
            ++end;
        const QString found = end == mPos ? u"the end of the text"_s
                                          : u"\""_s + mText.mid(mPos, end - mPos) + u"\""_s;
        return u"Rule %1, character %2: expected %3, found %4"_s.arg(mRule).arg(mPos + 1).arg(
            mExpected, found);
    }

private:
    void SkipSpaces() {
        while (mPos < mText.size() && mText.at(mPos).isSpace())
            ++mPos;
    }

    const QString& mText;
    qsizetype mPos = 0;
    int mRule = 0;
    QString mExpected;
};

// The wall time a person in `zone` reads at `when`, as a plain date and time (held as UTC). In
// the hour the clock is set back the clock reads each time twice; the second time it is held at
// the moment before the change, so a schedule that opened or closed in that hour does not do it
// again.
QDateTime WallTime(const QDateTime& when, const QTimeZone& zone) {
    const QDateTime utc = when.toUTC();
    const QTimeZone::OffsetData last = zone.previousTransition(utc.addMSecs(1));
    if (last.atUtc.isValid()) {
        const int before = zone.offsetFromUtc(last.atUtc.addMSecs(-1));
        const int setBack = before - last.offsetFromUtc;
        if (setBack > 0 && utc < last.atUtc.addSecs(setBack))
            return last.atUtc.addSecs(before).addMSecs(-1);
    }
    return utc.addSecs(zone.offsetFromUtc(utc));
}

int DayIndex(const QDate& date) {
    return date.dayOfWeek() - 1;
}

QString TimeText(int minutes) {
    return u"%1:%2"_s.arg(minutes / 60, 2, 10, QChar(u'0')).arg(minutes % 60, 2, 10, QChar(u'0'));
}

// "Mo", "Sa,Su", "Mo-Fr": a run of days as the text writes it.
QString RunText(int first, int last) {
    QString day = DayAbbreviations[first];
    day[0] = day[0].toUpper();
    if (first == last)
        return day;
    QString lastDay = DayAbbreviations[last];
    lastDay[0] = lastDay[0].toUpper();
    return day + (last == first + 1 ? u","_s : u"-"_s) + lastDay;
}

} // namespace

Outcome<OpeningHours> OpeningHours::Parse(const QString& text) {
    OpeningHours hours;
    if (text.trimmed().isEmpty())
        return hours;
    hours.mAlwaysOpen = false;

    Reader reader(text);
    while (true) {
        reader.StartRule();
        if (reader.AtEnd())
            break;
        if (reader.AtRuleEnd()) { // an empty rule between separators names no day
            reader.SkipRuleSeparator();
            continue;
        }

        std::array<bool, 7> days{};
        QList<Span> spans;
        if (reader.TakeWord(u"24/7"_s)) {
            days.fill(true);
            spans.append({0, MinutesPerDay});
        } else {
            if (reader.NextIsDigit() || reader.TakeWord(u"off"_s)) {
                days.fill(true); // a rule without days is for every day
            } else {
                do {
                    const std::optional<int> first = reader.TakeDay();
                    if (!first) {
                        reader.SetExpected(
                            u"a weekday (Mo, Tu, We, Th, Fr, Sa, Su), a time such as 08:00 or off"_s);
                        return Outcome<OpeningHours>::Failed(reader.Failure());
                    }
                    int last = *first;
                    if (reader.Take(u'-')) {
                        const std::optional<int> to = reader.TakeDay();
                        if (!to) {
                            reader.SetExpected(u"a weekday (Mo, Tu, We, Th, Fr, Sa, Su)"_s);
                            return Outcome<OpeningHours>::Failed(reader.Failure());
                        }
                        last = *to;
                    }
                    // "Fr-Mo" runs over the weekend.
                    for (int day = *first;; day = (day + 1) % 7) {
                        days[day] = true;
                        if (day == last)
                            break;
                    }
                } while (reader.Take(u','));
                if (reader.TakeWord(u"off"_s)) {
                    if (!reader.AtRuleEnd()) {
                        reader.SetExpected(u"\";\" or the end after off"_s);
                        return Outcome<OpeningHours>::Failed(reader.Failure());
                    }
                } else if (!reader.NextIsDigit()) {
                    reader.SetExpected(u"a time such as 08:00 or off after the days"_s);
                    return Outcome<OpeningHours>::Failed(reader.Failure());
                }
            }
            while (!reader.AtRuleEnd()) {
                const qsizetype spanStart = reader.Position();
                const std::optional<int> start = reader.TakeTime(false);
                if (!start)
                    return Outcome<OpeningHours>::Failed(reader.Failure());
                if (!reader.Take(u'-')) {
                    reader.SetExpected(u"\"-\" and the time the span ends"_s);
                    return Outcome<OpeningHours>::Failed(reader.Failure());
                }
                std::optional<int> end = reader.TakeTime(true);
                if (!end)
                    return Outcome<OpeningHours>::Failed(reader.Failure());
                if (*end == *start) {
                    reader.SetPosition(spanStart);
                    reader.SetExpected(u"a span that ends at another time than it starts"_s);
                    return Outcome<OpeningHours>::Failed(reader.Failure());
                }
                spans.append({*start, *end > *start ? *end : *end + MinutesPerDay});
                if (reader.AtRuleEnd())
                    break;
                if (!reader.Take(u',')) {
                    reader.SetExpected(
                        u"\",\" and another span, \";\" and another rule, or the end"_s);
                    return Outcome<OpeningHours>::Failed(reader.Failure());
                }
            }
        }
        if (!reader.AtRuleEnd()) {
            reader.SetExpected(u"\";\" or the end"_s);
            return Outcome<OpeningHours>::Failed(reader.Failure());
        }
        for (int day = 0; day < 7; ++day) {
            if (days[day])
                hours.mDays[day] = spans;
        }
        reader.SkipRuleSeparator();
    }
    return hours;
}

OpeningHours OpeningHours::FromWeek(const Week& week) {
    OpeningHours hours;
    hours.mAlwaysOpen = false;
    for (int day = 0; day < 7; ++day) {
        for (const Span& span : week[day]) {
            if (Fits(span))
                hours.mDays[day].append(span);
        }
    }
    return hours;
}

bool OpeningHours::Fits(const Span& span) {
    if (span.start < 0 || span.start >= MinutesPerDay || span.end <= span.start)
        return false;
    return span.end - span.start < MinutesPerDay || (span.start == 0 && span.end == MinutesPerDay);
}

OpeningHours::Week OpeningHours::Days() const {
    Week week = mDays;
    for (QList<Span>& spans : week) {
        std::stable_sort(spans.begin(), spans.end(),
                         [](const Span& a, const Span& b) { return a.start < b.start; });
    }
    return week;
}

QString OpeningHours::Text() const {
    if (mAlwaysOpen)
        return {};
    const Week week = Days();
    QStringList rules;
    std::array<bool, 7> written{};
    for (int day = 0; day < 7; ++day) {
        if (written[day] || week[day].isEmpty())
            continue;
        // Every day with the same periods joins this rule.
        QStringList days;
        for (int first = day; first < 7; ++first) {
            if (written[first] || week[first] != week[day])
                continue;
            int last = first;
            while (last + 1 < 7 && week[last + 1] == week[day])
                ++last;
            for (int d = first; d <= last; ++d)
                written[d] = true;
            days.append(RunText(first, last));
            first = last;
        }
        QStringList spans;
        for (const Span& span : week[day]) {
            // A period that ends at midnight ends at 24:00, the others' ends are times of day.
            const int end = span.end == MinutesPerDay ? MinutesPerDay : span.end % MinutesPerDay;
            spans.append(TimeText(span.start) + u"-"_s + TimeText(end));
        }
        rules.append(days.join(u',') + u" "_s + spans.join(u','));
    }
    // Closed every day: an empty text would be read as always open.
    return rules.isEmpty() ? u"Mo-Su off"_s : rules.join(u"; "_s);
}

bool OpeningHours::IsOpenAtWall(const QDateTime& wall) const {
    const qint64 ms = wall.time().msecsSinceStartOfDay();
    const int today = DayIndex(wall.date());
    for (const Span& span : mDays[today]) {
        if (ms >= span.start * MsPerMinute && ms < span.end * MsPerMinute)
            return true;
    }
    // Yesterday's late spans run into today.
    const qint64 sinceYesterday = ms + MinutesPerDay * MsPerMinute;
    for (const Span& span : mDays[(today + 6) % 7]) {
        if (sinceYesterday < span.end * MsPerMinute)
            return true;
    }
    return false;
}

bool OpeningHours::IsOpen(const QDateTime& when, const QTimeZone& zone) const {
    return mAlwaysOpen || IsOpenAtWall(WallTime(when, zone));
}

QDateTime OpeningHours::NextChange(const QDateTime& when, const QTimeZone& zone) const {
    if (mAlwaysOpen)
        return {};
    const QDateTime now = when.toUTC();
    const QDateTime limit = now.addDays(LookAheadDays);

    // The state changes only where the wall clock passes a span's start or end, or jumps over
    // one when the clock is set forward: collect those moments, then find the first that
    // changes it.
    QList<QDateTime> moments;
    QList<int> offsets = {zone.offsetFromUtc(now)};
    for (const QTimeZone::OffsetData& change : zone.transitions(now.addDays(-1), limit)) {
        moments.append(change.atUtc);
        offsets.append(change.offsetFromUtc);
        offsets.append(zone.offsetFromUtc(change.atUtc.addMSecs(-1)));
    }
    const QDate firstDay = WallTime(now, zone).date().addDays(-1);
    for (int d = 0; d <= LookAheadDays + 1; ++d) {
        const QDate date = firstDay.addDays(d);
        const QDateTime midnight(date, QTime(0, 0), Qt::UTC);
        for (const Span& span : mDays[DayIndex(date)]) {
            for (const int minute : {span.start, span.end}) {
                const QDateTime wall = midnight.addSecs(minute * 60);
                // Each offset in use around then that really gives this wall time: two in the
                // hour the clock is set back, none in the hour it skips.
                for (const int offset : offsets) {
                    const QDateTime moment = wall.addSecs(-offset);
                    if (zone.offsetFromUtc(moment) == offset)
                        moments.append(moment);
                }
            }
        }
    }
    std::sort(moments.begin(), moments.end());

    const bool openNow = IsOpen(now, zone);
    for (const QDateTime& moment : moments) {
        if (moment <= now)
            continue;
        if (moment > limit)
            break;
        if (IsOpen(moment, zone) != openNow)
            return moment.toTimeZone(zone);
    }
    return {};
}

QString OpeningHours::StatusLine(const QDateTime& when, const QTimeZone& zone) const {
    if (mAlwaysOpen)
        return {};
    const bool open = IsOpen(when, zone);
    QString line = open ? u"Open now"_s : u"Closed"_s;
    const QDateTime next = NextChange(when, zone);
    if (!next.isValid())
        return line;
    const QDateTime local = next.toTimeZone(zone);
    const QString time = local.time().toString(u"HH:mm"_s);
    const QString at = local.date() == when.toTimeZone(zone).date()
                           ? u"at "_s + time
                           : DayNames[DayIndex(local.date())] + u" "_s + time;
    return line + (open ? u" \u2014 screen off "_s : u" \u2014 screen on "_s) + at;
}
