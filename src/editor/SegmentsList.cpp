#include "editor/SegmentsList.h"

#include "choosers/ChooserLists.h"
#include "choosers/QRHyperlinkWindow.h"
#include "editor/MovieFileIntake.h"
#include "playlist/PlaylistDocument.h"
#include "playlist/PlaylistModel.h"
#include "widgets/Artwork.h"
#include "widgets/FocusRing.h"
#include "widgets/MessageBox.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {
const QString kDuplicate = QStringLiteral("Duplicate");
const QString kDelete = QStringLiteral("Delete");
const QString kEditQRLink = QStringLiteral("Edit QR Link...");

// The system's drag runs its own event loop, and Qt's view code goes on after it returns. A
// window closed meanwhile (a quit on a termination signal) must not be deleted inside that loop:
// its deletion is held back until the drag is over.
class HoldDeletion : public QObject {
public:
    explicit HoldDeletion(QObject* target) : mTarget(target) { target->installEventFilter(this); }
    ~HoldDeletion() override {
        if (!mTarget)
            return;
        mTarget->removeEventFilter(this);
        if (mHeld)
            mTarget->deleteLater();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == mTarget && event->type() == QEvent::DeferredDelete) {
            mHeld = true;
            return true;
        }
        return false;
    }

private:
    QPointer<QObject> mTarget;
    bool mHeld = false;
};

QString iconFor(const QString& kind) {
    if (kind == QLatin1String(Segment::KindText::MovieFile))
        return QStringLiteral("listFileSmall");
    if (kind == QLatin1String(Segment::KindText::Education))
        return QStringLiteral("listEduSmall");
    if (kind == QLatin1String(Segment::KindText::YouTube))
        return QStringLiteral("listYouTubeSmall");
    if (kind == QLatin1String(Segment::KindText::Marketing))
        return QStringLiteral("listMarketingSmall");
    return {};
}

// Paints the two visible columns: stripes, the badge strip, kind icon and row number, and the
// title (red when a movie file is missing).
class SegmentsDelegate : public QStyledItemDelegate {
public:
    SegmentsDelegate(SegmentsList* list) : QStyledItemDelegate(list), mList(list) {}

    // A stored "&&" is shown as one "&".
    QString displayText(const QVariant& value, const QLocale& locale) const override {
        return ChooserLists::ShownText(QStyledItemDelegate::displayText(value, locale));
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const PlaylistDocument* document = mList->Document();
        const PlaylistModel* model = document->Playlist();
        const int row = index.row();
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        p->save();
        p->setRenderHint(QPainter::Antialiasing, false);
        if (row % 2 == 0)
            p->fillRect(r, QColor(0xEF, 0xF2, 0xF2));
        if (index.column() == Segment::Badge)
            p->fillRect(QRect(r.left(), r.top(), 24, r.height()), QColor(30, 59, 72, 255 - 245));
        if (selected)
            p->fillRect(r, option.palette.brush(QPalette::Highlight));
        p->setRenderHint(QPainter::Antialiasing, true);

        if (index.column() == Segment::Badge) {
            Artwork::Draw(*p, iconFor(model->Cell(row, Segment::Kind)),
                          r.topLeft() + QPoint(24, 0));
            QFont small = option.font;
            small.setPointSizeF(7);
            p->setFont(small);
            p->setPen(selected ? QColor(255, 255, 255, 255 - 128) : QColor(0, 0, 0, 255 - 128));
            p->drawText(r.topLeft() + QPoint(2, 30), QString::number(row + 1));
        } else if (index.column() == Segment::Title) {
            QColor colour =
                option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
            if (model->Cell(row, Segment::Kind) == QLatin1String(Segment::KindText::MovieFile) &&
                document->IsKnownMissing(model->Cell(row, Segment::Source)))
                colour = QColor(0xFF, 0x00, 0x00);
            p->setFont(option.font);
            p->setPen(colour);
            const QRect text = r.adjusted(6, 0, -6, 0);
            p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                        option.fontMetrics.elidedText(displayText(index.data(), {}), Qt::ElideRight,
                                                      text.width()));
        }
        p->restore();
    }

private:
    SegmentsList* mList;
};
} // namespace

SegmentsList::SegmentsList(PlaylistDocument* document, QWidget* parent)
    : QTableView(parent), mDocument(document), mAllowReorderTimer(new QTimer(this)),
      mIntake(new MovieFileIntake(document, this)) {
    setObjectName(QStringLiteral("SegmentsList"));
    setModel(document->Playlist());
    QItemSelectionModel* own = selectionModel();
    setSelectionModel(document->Selection());
    delete own;
    setItemDelegate(new SegmentsDelegate(this));

    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(48);
    for (int column = 0; column < Segment::ColumnCount; ++column)
        setColumnHidden(column, column != Segment::Badge && column != Segment::Title);
    horizontalHeader()->setSectionResizeMode(Segment::Badge, QHeaderView::Fixed);
    horizontalHeader()->resizeSection(Segment::Badge, 96);
    horizontalHeader()->setStretchLastSection(true);

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab goes on to the next control; the arrow keys move between rows.
    setTabKeyNavigation(false);
    setShowGrid(false);
    setWordWrap(false);
    setFrameShape(QFrame::StyledPanel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(16);

    // Reordering is dragging rows within the list; nothing is dragged out of it.
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(false);
    setDragEnabled(true);
    setAcceptDrops(true);

    QPalette pal = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Highlight, QColor(0x2B, 0x6C, 0x8A));
        pal.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, QColor(0x1E, 0x2B, 0x33));
    setPalette(pal);

    connect(document, &PlaylistDocument::MissingFilesChanged, viewport(),
            qOverload<>(&QWidget::update));
    // Also where the document selects a row while the list is hidden.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    scrollTo(current);
            });

    mAllowReorderTimer->setObjectName(QStringLiteral("AllowReorderTimer"));
    mAllowReorderTimer->setSingleShot(true);
    mAllowReorderTimer->setTimerType(Qt::PreciseTimer);
    mAllowReorderTimer->setInterval(AllowReorderDelay);
    connect(mAllowReorderTimer, &QTimer::timeout, this, [this] { setDragEnabled(true); });
}

bool SegmentsList::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        mDocument->RefreshMissingFiles();
    return QTableView::event(event);
}

void SegmentsList::DeleteSelectedRows() {
    // The rows are read when they go: a handed-over playlist may have replaced them meanwhile.
    const auto remove = [this] { mDocument->RemoveSelectedRows(); };
    if (mDocument->SelectedRows().size() <= 1) {
        remove();
        return;
    }
    MessageBox::Ask({QStringLiteral("Are you sure you want to delete multiple items?"),
                     QStringLiteral("This action cannot be undone."), kDelete,
                     QStringLiteral("Cancel"), QString(), MessageBox::Icon::Caution},
                    this, this, [remove](MessageBox::Answer answer) {
                        if (answer == MessageBox::Action)
                            remove();
                    });
}

void SegmentsList::keyPressEvent(QKeyEvent* event) {
    // Backspace (the backspace character too) and forward Delete both delete.
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete ||
        event->text() == QStringLiteral("\b")) {
        DeleteSelectedRows();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void SegmentsList::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    QPainter p(viewport());
    if (ShowsEmptyText()) {
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(viewport()->rect().adjusted(24, 24, -24, -24),
                   Qt::AlignCenter | Qt::TextWordWrap, QLatin1String(EmptyText));
    }
    // The style's focus frame is too faint to see from across the room, and absent on an
    // empty list.
    if (hasFocus())
        FocusRing::Draw(p, viewport()->rect());
}

void SegmentsList::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    // Scrolling moves the painted pixels, the ring's top and bottom edges among them, and the
    // empty list's words stay centred.
    if (hasFocus() || ShowsEmptyText())
        viewport()->update();
}

void SegmentsList::focusInEvent(QFocusEvent* event) {
    // The click that brings focus to the list must not start a row drag.
    mAllowReorderTimer->start();
    viewport()->update();
    QTableView::focusInEvent(event);
}

void SegmentsList::focusOutEvent(QFocusEvent* event) {
    mAllowReorderTimer->stop();
    setDragEnabled(false);
    viewport()->update();
    QTableView::focusOutEvent(event);
}

QMenu* SegmentsList::ConstructContextualMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("SegmentsListMenu"));
    for (const QString& text : {kDuplicate, kDelete})
        connect(menu->addAction(text), &QAction::triggered, this,
                [this, text] { ContextualMenuAction(text); });
    // A marketing row's link can be put right later; the other rows carry no link.
    menu->addSeparator();
    QAction* link = menu->addAction(kEditQRLink);
    link->setObjectName(QStringLiteral("EditQRLink"));
    link->setEnabled(SelectedRowHasQRLink());
    connect(link, &QAction::triggered, this, [this] { ContextualMenuAction(kEditQRLink); });
    return menu;
}

void SegmentsList::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = ConstructContextualMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void SegmentsList::ContextualMenuAction(const QString& text) {
    if (text == kDelete) {
        DeleteSelectedRows();
    } else if (text == kDuplicate) {
        mDocument->DuplicateSelectedRow();
    } else if (text == kEditQRLink && SelectedRowHasQRLink()) {
        // Window-modal over the main window, as when the row was added: the selection cannot
        // change under it.
        (new QRHyperlinkWindow(mDocument, window(), QRHyperlinkWindow::Purpose::Edit))->open();
    }
}

bool SegmentsList::SelectedRowHasQRLink() const {
    const int row = mDocument->SelectedRow();
    if (row < 0)
        return false;
    const Segment segment = mDocument->Playlist()->At(row);
    return segment.Cell(Segment::Kind) == QLatin1String(Segment::KindText::Marketing) &&
           segment.QR().type == 1;
}

void SegmentsList::DropObject(const QList<QUrl>& urls) {
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    QStringList paths;
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            paths << url.toLocalFile();
    mIntake->Add(paths); // one drop, one step to undo
}

QByteArray SegmentsList::DragToken() const {
    return QByteArray::number(quintptr(this));
}

void SegmentsList::startDrag(Qt::DropActions) {
    if (mDocument->SelectedRows().isEmpty())
        return;
    auto* mime = new QMimeData;
    mime->setData(QLatin1String(RowsMimeType), DragToken());
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    const HoldDeletion hold(window());
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

bool SegmentsList::AcceptsDrag(const QMimeData* mime) const {
    if (mime->hasFormat(QLatin1String(RowsMimeType)))
        return mime->data(QLatin1String(RowsMimeType)) == DragToken();
    return mime->hasUrls() && !mime->urls().isEmpty() && mime->urls().first().isLocalFile();
}

namespace {
// Files are only ever copied in: a Move proposed by the source (Shift-drag) could make a file
// manager delete the user's movie.
bool acceptAs(QDropEvent* event, bool rows) {
    if (rows) {
        event->acceptProposedAction();
        return true;
    }
    if (!(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}
} // namespace

void SegmentsList::dragEnterEvent(QDragEnterEvent* event) {
    if (AcceptsDrag(event->mimeData()))
        acceptAs(event, event->mimeData()->hasFormat(QLatin1String(RowsMimeType)));
    else
        event->ignore();
}

void SegmentsList::dragMoveEvent(QDragMoveEvent* event) {
    QTableView::dragMoveEvent(event); // scrolls near the edges
    if (AcceptsDrag(event->mimeData()))
        acceptAs(event, event->mimeData()->hasFormat(QLatin1String(RowsMimeType)));
    else
        event->ignore();
}

void SegmentsList::dropEvent(QDropEvent* event) {
    const QMimeData* mime = event->mimeData();
    if (!AcceptsDrag(mime)) {
        event->ignore();
        return;
    }
    if (mime->hasFormat(QLatin1String(RowsMimeType))) {
        const QPoint at = event->position().toPoint();
        const QModelIndex index = indexAt(at);
        int destination = mDocument->RowCount();
        if (index.isValid()) {
            const QRect r = visualRect(index);
            destination = index.row() + (at.y() > r.center().y() ? 1 : 0);
        }
        mDocument->MoveSelectedRowsTo(destination);
        // Copy, not move: the rows are already in place and the drag must not remove anything.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    if (acceptAs(event, false))
        DropObject(mime->urls());
}
