#pragma once

#include <QDialog>

#include <array>

class OpeningHoursRow;
class Prefs;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// File > Opening Hours: when the practice is open, as a row per weekday or as the text the
// preferences keep ("Mo-Fr 07:30-18:00; Sa 08:00-12:00"), and whether the TV is switched off and
// on with HDMI-CEC. Each side follows the other; text that cannot be read says where and keeps
// OK refused. OK stores both preferences, Cancel nothing. Deleted when it closes.
class OpeningHoursDialog : public QDialog {
    Q_OBJECT
public:
    // `prefs` outlives the dialog.
    OpeningHoursDialog(Prefs& prefs, QWidget* parent);

private:
    void OnAlwaysOpenCheckClick(bool checked);
    void OnDayRowChange();
    void OnHoursTextEdited(const QString& text);
    void OnOkButton();

    // Shows what `text` says in the rows and the check box, or why it cannot be read.
    void ShowText(const QString& text);
    void SetProblem(const QString& problem);

    Prefs& mPrefs;
    QCheckBox* mAlwaysOpenCheck;
    std::array<OpeningHoursRow*, 7> mDayRows{};
    QLineEdit* mHoursText;
    QLabel* mHoursMessage;
    QCheckBox* mTvCecCheck;
    QPushButton* mOkButton;
    QPushButton* mCancelButton;
};
