/*
 * Builds one weekday row of opening-hour controls and turns them into spans of minutes counted
 * from that day's midnight. The constructor creates a Closed box and, for each period, a from and
 * a to time editor with a note label; the second period also gets an "and" box. Show fills the
 * controls from spans without emitting Changed. Spans and Problem read the controls back. Every
 * control change goes through OnControlChange, which refreshes the enabled states and notes and
 * then emits Changed.
 */
#include "editor/OpeningHoursRow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimeEdit>

using namespace Qt::StringLiterals;

namespace {
constexpr int MinutesPerDay = 24 * 60;

const std::array<QString, 7> DayNames = {u"Monday"_s, u"Tuesday"_s,  u"Wednesday"_s, u"Thursday"_s,
                                         u"Friday"_s, u"Saturday"_s, u"Sunday"_s};

// The result is always between 0 and 1439, since a QTimeEdit holds no time beyond 23:59.
int Minutes(const QTimeEdit* edit) {
    return edit->time().hour() * 60 + edit->time().minute();
}

// Spans may end past midnight, so the value wraps first: 1560 (26:00) becomes 120, shown as 02:00.
QTime TimeOf(int minutes) {
    minutes %= MinutesPerDay;
    return QTime(minutes / 60, minutes % 60);
}

// A new period's times until a person sets them: a working day, then an evening.
const std::array<std::pair<int, int>, OpeningHoursRow::Periods> DefaultTimes = {
    std::pair{8 * 60, 18 * 60}, std::pair{19 * 60, 21 * 60}};
} // namespace

OpeningHoursRow::OpeningHoursRow(int day, QWidget* parent)
    : QWidget(parent), mDay(day), mDayLabel(new QLabel(DayNames[day], this)),
      mClosedCheck(new QCheckBox(u"Closed"_s, this)) {
    const QString name = DayNames[day];
    setObjectName(name + u"Row"_s);
    mDayLabel->setObjectName(name + u"Label"_s);
    mDayLabel->setMinimumWidth(90);
    mClosedCheck->setObjectName(name + u"Closed"_s);
    mClosedCheck->setAccessibleName(name + u" closed"_s);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mDayLabel);
    layout->addWidget(mClosedCheck);
    for (int period = 0; period < Periods; ++period) {
        const QString number = QString::number(period + 1);
        // The first period gets no box, so mPeriodChecks[0] stays null; Spans and UpdateControls
        // read a null box as "used whenever the day is open".
        if (period > 0) {
            auto* check = new QCheckBox(u"and"_s, this);
            check->setObjectName(name + u"Period"_s + number);
            check->setAccessibleName(name + u", period "_s + number);
            mPeriodChecks[period] = check;
            layout->addSpacing(12);
            layout->addWidget(check);
            connect(check, &QCheckBox::toggled, this, &OpeningHoursRow::OnControlChange);
        }
        auto* from = new QTimeEdit(TimeOf(DefaultTimes[period].first), this);
        auto* to = new QTimeEdit(TimeOf(DefaultTimes[period].second), this);
        auto* nextDay = new QLabel(this);
        for (QTimeEdit* edit : {from, to}) {
            edit->setDisplayFormat(u"HH:mm"_s);
            connect(edit, &QTimeEdit::timeChanged, this, &OpeningHoursRow::OnControlChange);
        }
        from->setObjectName(name + u"From"_s + number);
        from->setAccessibleName(name + u", period "_s + number + u" opens"_s);
        to->setObjectName(name + u"To"_s + number);
        to->setAccessibleName(name + u", period "_s + number + u" closes"_s);
        nextDay->setObjectName(name + u"NextDay"_s + number);
        // Room for the longest note, so the row does not move as it comes and goes.
        nextDay->setMinimumWidth(nextDay->fontMetrics().horizontalAdvance(u"(next day)"_s) + 4);
        mFromEdits[period] = from;
        mToEdits[period] = to;
        mNextDayLabels[period] = nextDay;
        layout->addWidget(from);
        layout->addWidget(new QLabel(u"to"_s, this));
        layout->addWidget(to);
        layout->addWidget(nextDay);
    }
    layout->addStretch();
    connect(mClosedCheck, &QCheckBox::toggled, this, &OpeningHoursRow::OnControlChange);
    // Run once here so the default times get their enabled states and notes before any change.
    UpdateControls();
}

void OpeningHoursRow::Show(const QList<OpeningHours::Span>& spans) {
    // setChecked and setTime emit toggled and timeChanged, which reach OnControlChange; the flag
    // keeps these programmatic changes from being reported as Changed.
    mShowing = true;
    mClosedCheck->setChecked(spans.isEmpty());
    for (int period = 0; period < Periods; ++period) {
        // A period beyond the spans given is unticked but keeps its old times; spans past Periods
        // are ignored.
        const bool used = period < spans.size();
        if (mPeriodChecks[period])
            mPeriodChecks[period]->setChecked(used);
        if (used) {
            mFromEdits[period]->setTime(TimeOf(spans[period].start));
            mToEdits[period]->setTime(TimeOf(spans[period].end));
        }
    }
    mShowing = false;
    UpdateControls();
}

OpeningHours::Span OpeningHoursRow::SpanOf(int period) const {
    const int from = Minutes(mFromEdits[period]);
    int to = Minutes(mToEdits[period]);
    // An end at or before the start is the next day's: 00:00 to 00:00 is the whole day.
    if (to <= from)
        to += MinutesPerDay;
    // Example: 22:00 to 02:00 gives from 1320 and to 120, raised to 1560.
    return {from, to};
}

QList<OpeningHours::Span> OpeningHoursRow::Spans() const {
    QList<OpeningHours::Span> spans;
    if (mClosedCheck->isChecked())
        return spans;
    for (int period = 0; period < Periods; ++period) {
        // The first period, having no box, is always included once the day is open.
        if (!mPeriodChecks[period] || mPeriodChecks[period]->isChecked())
            spans.append(SpanOf(period));
    }
    return spans;
}

QString OpeningHoursRow::Problem() const {
    for (const OpeningHours::Span& span : Spans()) {
        if (!OpeningHours::Fits(span))
            return DayNames[mDay] + u": a period must end at another time than it starts (only "
                                    u"00:00 to 00:00, the whole day, may)."_s;
    }
    return {};
}

void OpeningHoursRow::OnControlChange() {
    // Changes made by Show are handled by its own single UpdateControls call after the flag
    // clears.
    if (mShowing)
        return;
    UpdateControls();
    emit Changed();
}

void OpeningHoursRow::UpdateControls() {
    const bool open = !mClosedCheck->isChecked();
    for (int period = 0; period < Periods; ++period) {
        QCheckBox* check = mPeriodChecks[period];
        if (check)
            check->setEnabled(open);
        const bool used = open && (!check || check->isChecked());
        mFromEdits[period]->setEnabled(used);
        mToEdits[period]->setEnabled(used);
        const OpeningHours::Span span = SpanOf(period);
        QString note;
        // 00:00 to 00:00 gives 0 to 1440 and reads "(all day)". 08:00 to 08:00 gives 480 to 1920,
        // also 1440 long, and gets no note.
        if (used && span.end - span.start == MinutesPerDay)
            note = span.start == 0 ? u"(all day)"_s : QString();
        else if (used && span.end > MinutesPerDay)
            note = u"(next day)"_s;
        mNextDayLabels[period]->setText(note);
    }
}
