/*
 * Builds the single-column list box the choosers share, on a table view over a given model, and
 * reports every change of its row selection through Change. SelectRow sets the row from code and
 * SelectedRow reads it back. The selectionCommand override keeps mouse clicks from leaving the
 * list with no row once one is chosen.
 */
#include "choosers/ChooserList.h"

#include "choosers/ChooserLists.h"

#include <QHeaderView>
#include <QStyledItemDelegate>

namespace {
// Names and titles are stored with "&&" where the list shows one "&".
class ShownTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The shown text is derived from the default display text, so every paint collapses doubled
    // ampersands and cuts long names while the model keeps the stored text.
    QString displayText(const QVariant& value, const QLocale& locale) const override {
        return ChooserLists::ShownText(QStyledItemDelegate::displayText(value, locale));
    }
};
} // namespace

ChooserList::ChooserList(QAbstractItemModel* model, int visibleColumn, const QRect& frame,
                         QWidget* parent)
    : QTableView(parent) {
    setObjectName(QStringLiteral("Listbox1"));
    setGeometry(frame);
    setModel(model);
    setItemDelegate(new ShownTextDelegate(this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Every column but visibleColumn is hidden, so a model with several columns (such as the eight
    // of a video row) shows one, and the stretch mode above makes that column fill the width.
    for (int column = 0; column < model->columnCount(); ++column)
        setColumnHidden(column, column != visibleColumn);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setAlternatingRowColors(true);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Fires for selections made by the user and by SelectRow alike, including the clearing done by
    // an out-of-range SelectRow, which reports -1.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { emit Change(SelectedRow()); });
}

int ChooserList::SelectedRow() const {
    const QModelIndexList rows = selectionModel()->selectedRows(0);
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ChooserList::SelectRow(int row) {
    if (row < 0 || row >= model()->rowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex index = model()->index(row, 0);
    selectionModel()->select(index,
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Moves the current index without a second selection update, so keyboard navigation continues
    // from the chosen row.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    scrollTo(index);
}

QItemSelectionModel::SelectionFlags ChooserList::selectionCommand(const QModelIndex& index,
                                                                  const QEvent* event) const {
    // Empty space and control-clicks never clear the selected row.
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    const QItemSelectionModel::SelectionFlags flags = QTableView::selectionCommand(index, event);
    // Any command that would deselect or toggle becomes a selection of the clicked row alone.
    if (flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    return flags;
}
