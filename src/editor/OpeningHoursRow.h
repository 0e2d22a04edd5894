#pragma once

#include "base/OpeningHours.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QLabel;
class QTimeEdit;

// One weekday of the hours dialog: its name, "Closed", a first period and an optional second
// one (a lunch break, a late clinic). A period whose end is at or before its start runs into the
// next day, and says so beside it.
class OpeningHoursRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int Periods = 2;

    // `day`: 0 is Monday. The controls' object names start with the day's English name.
    OpeningHoursRow(int day, QWidget* parent);

    // Shows these periods (at most Periods, in order); none is closed. Sends no Changed.
    void Show(const QList<OpeningHours::Span>& spans);
    // The periods the controls say; closed is none.
    QList<OpeningHours::Span> Spans() const;
    // Why the controls say no period the text can hold, or empty.
    QString Problem() const;

signals:
    // A person changed a control.
    void Changed();

private:
    void OnControlChange();
    void UpdateControls();
    OpeningHours::Span SpanOf(int period) const;

    int mDay;
    QLabel* mDayLabel;
    QCheckBox* mClosedCheck;
    // The first period has no check box of its own: it is used unless the day is closed.
    std::array<QCheckBox*, Periods> mPeriodChecks{};
    std::array<QTimeEdit*, Periods> mFromEdits{};
    std::array<QTimeEdit*, Periods> mToEdits{};
    std::array<QLabel*, Periods> mNextDayLabels{};
    bool mShowing = false;
};
