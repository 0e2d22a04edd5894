#pragma once

#include <QTableView>

// The list box of the marketing and premade choosers: no header, one row selected at a time,
// only one column shown, and a selection that, once made, a click on empty space (or a second
// click on the row) does not take away.
class ChooserList : public QTableView {
    Q_OBJECT
public:
    ChooserList(QAbstractItemModel* model, int visibleColumn, const QRect& frame, QWidget* parent);

    // The selected row, or -1.
    int SelectedRow() const;
    void SelectRow(int row);

signals:
    // The selection changed (to `row`, or -1 for none).
    void Change(int row);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
};
