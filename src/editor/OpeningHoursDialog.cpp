/*
 * Edits the opening hours stored in the preferences, with seven day rows and a text field kept in
 * step both ways, plus the HDMI-CEC switch. Changing a row rebuilds the text from all seven rows,
 * typing in the text parses it and refills the rows, and ticking "Always open" empties the text.
 * Each path ends in SetProblem, which shows any message in red and turns OK off while a problem
 * stands. Only OK writes the two preferences, after parsing the trimmed text once more.
 */
#include "editor/OpeningHoursDialog.h"

#include "base/OpeningHours.h"
#include "base/Prefs.h"
#include "editor/OpeningHoursRow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Rows for a practice that has no schedule yet, once "Always open" is unticked.
const QList<OpeningHours::Span> DefaultWorkingDay = {{8 * 60, 18 * 60}};

// Builds a wrapped plain-text hint drawn in the placeholder colour, so it reads as secondary to
// the controls.
QLabel* Note(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}
} // namespace

OpeningHoursDialog::OpeningHoursDialog(Prefs& prefs, QWidget* parent)
    : QDialog(parent), mPrefs(prefs),
      mAlwaysOpenCheck(new QCheckBox(u"Always open (no schedule)"_s, this)),
      mHoursText(new QLineEdit(this)), mHoursMessage(new QLabel(this)),
      mTvCecCheck(new QCheckBox(u"Switch the TV off and on with HDMI-CEC"_s, this)),
      mOkButton(nullptr), mCancelButton(nullptr) {
    setObjectName(u"OpeningHoursDialog"_s);
    // The dialog deletes itself once closed, so a caller must not keep a plain pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u"Opening Hours"_s);
    mAlwaysOpenCheck->setObjectName(u"AlwaysOpenCheck"_s);
    mHoursText->setObjectName(u"HoursText"_s);
    mHoursText->setAccessibleName(u"Opening hours as text"_s);
    mHoursText->setPlaceholderText(u"Empty: always open"_s);
    mHoursMessage->setObjectName(u"HoursMessage"_s);
    // The text is the person's own and may hold anything: never read as markup.
    mHoursMessage->setTextFormat(Qt::PlainText);
    mHoursMessage->setWordWrap(true);
    mTvCecCheck->setObjectName(u"TvCecCheck"_s);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        Note(u"Outside these hours the programme is not shown and the screen may sleep; it starts "
             u"by itself at opening. Play still works by hand at any time."_s,
             this));
    layout->addWidget(mAlwaysOpenCheck);
    for (int day = 0; day < 7; ++day) {
        auto* row = new OpeningHoursRow(day, this);
        // The first five rows start with 08:00 to 18:00 and the last two start empty; ShowText
        // below replaces this when the stored text can be shown in the rows.
        row->Show(day < 5 ? DefaultWorkingDay : QList<OpeningHours::Span>());
        mDayRows[day] = row;
        layout->addWidget(row);
        connect(row, &OpeningHoursRow::Changed, this, &OpeningHoursDialog::OnDayRowChange);
    }
    auto* textLabel = new QLabel(u"As text (OpenStreetMap opening hours):"_s, this);
    textLabel->setBuddy(mHoursText);
    layout->addSpacing(8);
    layout->addWidget(textLabel);
    layout->addWidget(mHoursText);
    layout->addWidget(mHoursMessage);
    layout->addSpacing(8);
    layout->addWidget(mTvCecCheck);
    layout->addWidget(Note(u"Needs a CEC adapter on this computer and Debian's libcec6."_s, this));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    mOkButton = buttons->button(QDialogButtonBox::Ok);
    mOkButton->setObjectName(u"OkButton"_s);
    mCancelButton = buttons->button(QDialogButtonBox::Cancel);
    mCancelButton->setObjectName(u"CancelButton"_s);
    layout->addWidget(buttons);

    const QString stored = mPrefs.Get(PrefKey::OpeningHours).toString();
    mHoursText->setText(stored);
    // A stored text that cannot be parsed leaves these defaults in the rows, shows its error and
    // turns OK off until it is corrected.
    ShowText(stored);
    mTvCecCheck->setChecked(mPrefs.Get(PrefKey::TvCec).toBool());

    // Connected to clicked and textEdited rather than toggled and textChanged, so the setChecked
    // and setText calls made here do not loop back into these handlers.
    connect(mAlwaysOpenCheck, &QCheckBox::clicked, this,
            &OpeningHoursDialog::OnAlwaysOpenCheckClick);
    connect(mHoursText, &QLineEdit::textEdited, this, &OpeningHoursDialog::OnHoursTextEdited);
    // OK goes through OnOkButton instead of accepting straight away, so the text is checked before
    // anything is stored.
    connect(mOkButton, &QPushButton::clicked, this, &OpeningHoursDialog::OnOkButton);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void OpeningHoursDialog::ShowText(const QString& text) {
    const Outcome<OpeningHours> read = OpeningHours::Parse(text);
    // On a parse error the rows keep what they showed before; only the message changes.
    if (!read) {
        SetProblem(read.Error());
        return;
    }
    const OpeningHours& hours = read.Value();
    mAlwaysOpenCheck->setChecked(hours.IsAlwaysOpen());
    bool shown = true;
    if (!hours.IsAlwaysOpen()) {
        const OpeningHours::Week week = hours.Days();
        for (const QList<OpeningHours::Span>& spans : week)
            shown = shown && spans.size() <= OpeningHoursRow::Periods;
        if (shown) {
            for (int day = 0; day < 7; ++day)
                mDayRows[day]->Show(week[day]);
        }
    }
    // The rows can be edited only when the text fits them and is not always open; otherwise the
    // text is the only way to change the hours.
    for (OpeningHoursRow* row : mDayRows)
        row->setEnabled(shown && !hours.IsAlwaysOpen());
    // Clears any earlier error first, then puts back the notice about too many periods; OK stays
    // on, because the text itself is valid.
    SetProblem({});
    if (!shown)
        mHoursMessage->setText(u"Some days have more periods than the rows can show: change these "
                               u"hours in the text."_s);
}

void OpeningHoursDialog::SetProblem(const QString& problem) {
    mHoursMessage->setText(problem);
    QPalette palette = mHoursMessage->palette();
    palette.setColor(QPalette::WindowText, problem.isEmpty()
                                               ? this->palette().color(QPalette::WindowText)
                                               : QColor(0xB0, 0x00, 0x20));
    mHoursMessage->setPalette(palette);
    // OK is on exactly while no problem is shown.
    mOkButton->setEnabled(problem.isEmpty());
}

void OpeningHoursDialog::OnAlwaysOpenCheckClick(bool checked) {
    for (OpeningHoursRow* row : mDayRows)
        row->setEnabled(!checked);
    if (checked) {
        mHoursText->setText({});
        SetProblem({});
    } else {
        OnDayRowChange();
    }
}

void OpeningHoursDialog::OnDayRowChange() {
    OpeningHours::Week week;
    for (int day = 0; day < 7; ++day) {
        const QString problem = mDayRows[day]->Problem();
        if (!problem.isEmpty()) {
            // Stops at the first row that reports a problem, so the text keeps its last valid
            // value.
            SetProblem(problem);
            return;
        }
        week[day] = mDayRows[day]->Spans();
    }
    // Overwrites whatever was typed, because the rows are now the source of the hours.
    mHoursText->setText(OpeningHours::FromWeek(week).Text());
    SetProblem({});
}

void OpeningHoursDialog::OnHoursTextEdited(const QString& text) {
    ShowText(text);
}

void OpeningHoursDialog::OnOkButton() {
    const QString text = mHoursText->text().trimmed();
    // The button is refused while the text cannot be read; Enter must not get past that either.
    if (!OpeningHours::Parse(text))
        return;
    // Stores the trimmed text, which may differ from what the field shows.
    mPrefs.Set(PrefKey::OpeningHours, text);
    mPrefs.Set(PrefKey::TvCec, mTvCecCheck->isChecked());
    accept();
}
