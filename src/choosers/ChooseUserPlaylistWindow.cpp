/*
 * Runs the "Manage Cloud Playlists" dialog. On first show it asks the service for the account's
 * practices and fills the popup. Choosing a practice fetches that practice's playlists into a
 * four-column table. Selecting a row parses the row's hidden content text into the contents list.
 * Delete and Update call StartLoading themselves, and New and Rename reach it through
 * UpdatePlaylists once their dialog reports Saved; StartLoading empties the table and disables the
 * controls until the next playlists answer turns them back on. Busy() checks all four connections,
 * so nothing new starts while one is in flight. Closing the window aborts all four connections, so
 * no answer reaches a closed window.
 */
#include "choosers/ChooseUserPlaylistWindow.h"

#include "base/OutsideText.h"
#include "base/Prefs.h"
#include "base/ServiceContext.h"
#include "choosers/CloudPlaylists.h"
#include "choosers/NewPlaylist.h"
#include "choosers/RenamePlaylist.h"
#include "net/HttpConnection.h"
#include "net/ServiceRequest.h"
#include "playlist/PlaylistEditing.h"
#include "playlist/PlaylistModel.h"
#include "widgets/MessageBox.h"
#include "widgets/ProgressWheel.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

namespace {
// The practices alert and OnRequestFailed close the window once dismissed; the other alerts leave
// it open.
const QString kPracticesFailed =
    QStringLiteral("Could not get list of practices from Brenlow server. Please check your "
                   "Internet connection and try again.");
const QString kPlaylistsFailed =
    QStringLiteral("Could not get list of playlists for this practice from Brenlow server. Please "
                   "check your Internet connection and try again.");
const QString kUpdateFailed = QStringLiteral(
    "Could not update selected playlist. Please check your Internet connection and try again.");
const QString kDeleteFailed = QStringLiteral(
    "Could not delete selected playlist. Please check your Internet connection and try again.");
const QString kNothingToLoad =
    QStringLiteral("This playlist has no videos. Your playlist stays as it is.");
// The menu item labels double as the keys ContextualMenuAction compares against, so the two always
// stay matched.
const QString kRename = QStringLiteral("Rename...");
const QString kDelete = QStringLiteral("Delete");

// The window starts at this size and cannot get smaller; resizeEvent measures every control's
// growth from it.
constexpr QSize kMinimum(800, 386);

// Frames at the minimum size; how each control follows a larger window is in resizeEvent.
constexpr QRect kLabel1(20, 20, 118, 20);
// Each rectangle is x, y, width, height at the minimum size.
constexpr QRect kPopupMenu1(140, 18, 325, 24);
constexpr QRect kProgressWheel1(760, 20, 20, 20);
constexpr QRect kListbox1(20, 58, 443, 248);
constexpr QRect kLabel2(507, 36, 273, 20);
constexpr QRect kListbox2(507, 58, 273, 250);
constexpr QRect kDoneButton(20, 340, 80, 26);
constexpr QRect kUpdateButton(456, 340, 80, 26);
constexpr QRect kNewButton(548, 340, 80, 26);
constexpr QRect kLoadButton(640, 340, 140, 26);
constexpr QRect kFollowButton(286, 340, 160, 26);

// Returns the same pointer after naming it, so a widget can be created and named inside the
// constructor's initializer list.
template <typename W> W* Named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Buttons made here never become default on focus, so Enter always goes to Load, the only default
// button.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = Named(new QPushButton(text, parent), name);
    button->setAutoDefault(false);
    return button;
}

// For example, shown text "A && B" becomes "A & B" in the popup.
QString PracticeDisplayName(const QString& fixedName) {
    // The fix-up leaves "&&", which menus show as one "&"; a combo box shows both.
    QString shown = OutsideText::Shown(fixedName);
    return shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
}
} // namespace

// mContext is kept as a reference, so the opener's context must outlive the window. mPlaylists has
// four columns, matching the PlaylistColumn enum.
ChooseUserPlaylistWindow::ChooseUserPlaylistWindow(const ServiceContext& context,
                                                   PlaylistEditing* playlist, QWidget* parent)
    : QDialog(parent), mContext(context), mPlaylist(playlist),
      mPracticeLabel(Named(new QLabel(QStringLiteral("Current Practice:"), this), "Label1")),
      mPracticeMenu(Named(new QComboBox(this), "PopupMenu1")),
      mProgressWheel(Named(new ProgressWheel(this), "ProgressWheel1")),
      mPlaylists(new QStandardItemModel(0, 4, this)),
      mPlaylistTable(Named(new QTableView(this), "Listbox1")),
      mContentsLabel(
          Named(new QLabel(QStringLiteral("Selected Playlist Contents:"), this), "Label2")),
      mContents(new PlaylistModel(this)), mContentsTable(Named(new QTableView(this), "Listbox2")),
      mDoneButton(MakeButton(this, "PushButton1", QStringLiteral("Done"))),
      mUpdateButton(MakeButton(this, "PushButton3", QStringLiteral("Update"))),
      mNewButton(MakeButton(this, "PushButton4", QStringLiteral("New"))),
      mLoadButton(MakeButton(this, "PushButton2", QStringLiteral("Load This Playlist"))),
      mFollowButton(MakeButton(this, "FollowButton", QStringLiteral("Follow on This Screen"))),
      mGetPracticeList(Named(new HttpConnection(mContext, this), "GetPracticeList")),
      mGetPlaylists(Named(new HttpConnection(mContext, this), "GetPlaylists")),
      mUpdateSelectedPlaylist(Named(new HttpConnection(mContext, this), "UpdateSelectedPlaylist")),
      mDeleteSelectedPlaylist(Named(new HttpConnection(mContext, this), "DeleteSelectedPlaylist")) {
    setObjectName(QStringLiteral("ChooseUserPlaylistWindow"));
    // Closing deletes the window; together with the ApplicationModal setting, each opening is one
    // visit.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("Manage Cloud Playlists"));
    setSizeGripEnabled(true);
    setMinimumSize(kMinimum);
    resize(kMinimum);

    mPracticeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The popup stays off until the practice list arrives.
    mPracticeMenu->setEnabled(false);

    mPlaylistTable->setModel(mPlaylists);
    // The table stays disabled until the first playlists answer.
    mPlaylistTable->setEnabled(false);
    mPlaylistTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    mPlaylistTable->setSelectionMode(QAbstractItemView::SingleSelection);
    mPlaylistTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mPlaylistTable->setContextMenuPolicy(Qt::CustomContextMenu);
    mPlaylistTable->verticalHeader()->hide();
    mPlaylistTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    mPlaylistTable->horizontalHeader()->setHighlightSections(false);
    // These columns stay hidden but are still read by SelectedPlaylistId, OnPlaylistTableChange
    // and OnFollowButton.
    mPlaylistTable->setColumnHidden(IdColumn, true);
    mPlaylistTable->setColumnHidden(ContentColumn, true);
    mPlaylistTable->setWordWrap(false);
    mPlaylistTable->setShowGrid(false);
    // Mouse presses arrive at the viewport, not the view, so the filter watches the viewport.
    mPlaylistTable->viewport()->installEventFilter(this);

    mContentsTable->setModel(mContents);
    mContentsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    mContentsTable->setSelectionMode(QAbstractItemView::SingleSelection);
    mContentsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mContentsTable->horizontalHeader()->hide();
    mContentsTable->verticalHeader()->hide();
    mContentsTable->horizontalHeader()->setStretchLastSection(false);
    // Of all the segment columns, only Title is shown.
    for (int column = 0; column < Segment::ColumnCount; ++column)
        mContentsTable->setColumnHidden(column, column != Segment::Title);
    mContentsTable->horizontalHeader()->setSectionResizeMode(Segment::Title, QHeaderView::Stretch);
    mContentsTable->setWordWrap(false);
    mContentsTable->setShowGrid(false);

    // Update, New and Load start disabled; OnGetPlaylistsAnswer and OnPlaylistTableChange decide
    // when they are usable.
    mUpdateButton->setEnabled(false);
    mNewButton->setEnabled(false);
    mLoadButton->setEnabled(false);
    mLoadButton->setDefault(true);
    mFollowButton->setEnabled(false);
    mFollowButton->setToolTip(
        QStringLiteral("Load this playlist and keep it up to date: when someone changes it on "
                       "any computer of the practice, this screen plays the new version"));

    // A null event skips the base handler and only places the controls for the starting size.
    resizeEvent(nullptr);

    connect(mPracticeMenu, &QComboBox::currentIndexChanged, this,
            &ChooseUserPlaylistWindow::OnPracticeMenuChange);
    connect(mPlaylistTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ChooseUserPlaylistWindow::OnPlaylistTableChange);
    connect(mPlaylistTable, &QWidget::customContextMenuRequested, this,
            &ChooseUserPlaylistWindow::OnPlaylistTableContextualMenu);
    connect(mDoneButton, &QPushButton::clicked, this, &ChooseUserPlaylistWindow::OnDoneButton);
    connect(mLoadButton, &QPushButton::clicked, this, &ChooseUserPlaylistWindow::OnLoadButton);
    connect(mFollowButton, &QPushButton::clicked, this, &ChooseUserPlaylistWindow::OnFollowButton);
    connect(mUpdateButton, &QPushButton::clicked, this, &ChooseUserPlaylistWindow::OnUpdateButton);
    connect(mNewButton, &QPushButton::clicked, this, &ChooseUserPlaylistWindow::OnNewButton);
    // Any of the four connections failing to get an answer goes to OnRequestFailed, which closes
    // the window.
    mGetPracticeList->OnResult(this, &ChooseUserPlaylistWindow::OnGetPracticeListAnswer,
                               &ChooseUserPlaylistWindow::OnRequestFailed);
    mGetPlaylists->OnResult(this, &ChooseUserPlaylistWindow::OnGetPlaylistsAnswer,
                            &ChooseUserPlaylistWindow::OnRequestFailed);
    mUpdateSelectedPlaylist->OnResult(this,
                                      &ChooseUserPlaylistWindow::OnUpdateSelectedPlaylistAnswer,
                                      &ChooseUserPlaylistWindow::OnRequestFailed);
    mDeleteSelectedPlaylist->OnResult(this,
                                      &ChooseUserPlaylistWindow::OnDeleteSelectedPlaylistAnswer,
                                      &ChooseUserPlaylistWindow::OnRequestFailed);
}

// This also covers deletion that does not pass through closeEvent, such as deletion together with
// the parent.
ChooseUserPlaylistWindow::~ChooseUserPlaylistWindow() {
    AbortRequests();
}

void ChooseUserPlaylistWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show sends the practices request; hiding and showing again does not resend
    // it.
    if (!mOpened) {
        mOpened = true;
        Open();
    }
}

void ChooseUserPlaylistWindow::closeEvent(QCloseEvent* event) {
    // Nothing that is still on its way may reach a window that has closed.
    AbortRequests();
    // QDialog's own handler would go through reject(), which closes again.
    QWidget::closeEvent(event);
}

// Escape leads here and goes through close(), so closeEvent aborts the requests.
void ChooseUserPlaylistWindow::reject() {
    close();
}

void ChooseUserPlaylistWindow::AbortRequests() {
    for (HttpConnection* connection :
         {mGetPracticeList, mGetPlaylists, mUpdateSelectedPlaylist, mDeleteSelectedPlaylist})
        connection->Abort();
}

void ChooseUserPlaylistWindow::resizeEvent(QResizeEvent* event) {
    if (event)
        QDialog::resizeEvent(event);
    // For example, at 1000x500, dw is 200 and dh is 114. The playlists table grows to 643x362, the
    // contents table moves to x 707 and grows to 364 high, and the bottom buttons drop to y 454.
    // qMax keeps offsets at zero for sizes below the minimum.
    const int dw = qMax(0, width() - kMinimum.width());
    const int dh = qMax(0, height() - kMinimum.height());
    mPracticeLabel->setGeometry(kLabel1);
    mPracticeMenu->setGeometry(kPopupMenu1);
    mProgressWheel->setGeometry(kProgressWheel1.translated(dw, 0));
    mPlaylistTable->setGeometry(kListbox1.adjusted(0, 0, dw, dh));
    mContentsLabel->setGeometry(kLabel2.translated(dw, 0));
    mContentsTable->setGeometry(kListbox2.translated(dw, 0).adjusted(0, 0, 0, dh));
    // Done keeps its left edge but stays below the growing list.
    mDoneButton->setGeometry(kDoneButton.translated(0, dh));
    mUpdateButton->setGeometry(kUpdateButton.translated(dw, dh));
    mNewButton->setGeometry(kNewButton.translated(dw, dh));
    mLoadButton->setGeometry(kLoadButton.translated(dw, dh));
    mFollowButton->setGeometry(kFollowButton.translated(dw, dh));
}

// The base result is returned, so the press still reaches the view and a click on a row still
// selects it.
bool ChooseUserPlaylistWindow::eventFilter(QObject* watched, QEvent* event) {
    // A click on the empty space below the rows clears the selection.
    if (watched == mPlaylistTable->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // An invalid index means the press landed outside every cell.
        if (!mPlaylistTable->indexAt(mouse->position().toPoint()).isValid())
            mPlaylistTable->clearSelection();
    }
    return QDialog::eventFilter(watched, event);
}

// Each item's data holds the practice id as a QJsonValue, stored at addItem. Index -1 means the
// popup is empty.
QJsonValue ChooseUserPlaylistWindow::SelectedPracticeId() const {
    const int index = mPracticeMenu->currentIndex();
    if (index < 0)
        return QJsonValue(QJsonValue::Undefined);
    return mPracticeMenu->itemData(index).value<QJsonValue>();
}

int ChooseUserPlaylistWindow::SelectedRow() const {
    // Selection is single-row, so the first selected row is the only one.
    const QModelIndexList rows = mPlaylistTable->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

QString ChooseUserPlaylistWindow::SelectedPlaylistId() const {
    const int row = SelectedRow();
    return row < 0 ? QString() : mPlaylists->item(row, IdColumn)->text();
}

void ChooseUserPlaylistWindow::Open() {
    // The headers name all four columns, including the two hidden ones.
    mPlaylists->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Name"),
                                           QStringLiteral("Content"),
                                           QStringLiteral("Last Modified")});
    // Update and New wait for the list: one request at a time.
    ServiceRequest::AddApiHeaders(*mGetPracticeList, mContext.prefs);
    // The path is built from the user id stored in the prefs.
    mGetPracticeList->Send(
        "GET",
        ServiceRequest::Address(mContext, CloudPlaylists::PracticesPath(
                                              mContext.prefs.Get(PrefKey::UserId).toString())));
}

void ChooseUserPlaylistWindow::OnGetPracticeListAnswer(const QUrl&, int status,
                                                       const QByteArray& body) {
    // This alert closes the window after it is dismissed: without practices the dialog has nothing
    // to offer.
    const auto fail = [this] {
        MessageBox::Alert(kPracticesFailed, this, this, [this] { close(); });
    };
    if (status != 200) {
        fail();
        return;
    }
    // An unreadable list is told as a refused one.
    const Outcome<QList<CloudPlaylists::Practice>> practices = CloudPlaylists::ReadPractices(body);
    if (!practices) {
        fail();
        return;
    }
    {
        // The blocker keeps clear() and each addItem from signalling a practice change, which
        // would send one playlists request per item.
        const QSignalBlocker quiet(mPracticeMenu);
        mPracticeMenu->clear();
        for (const CloudPlaylists::Practice& practice : practices.Value())
            mPracticeMenu->addItem(PracticeDisplayName(practice.name),
                                   QVariant::fromValue(practice.id));
    }
    mPracticeMenu->setEnabled(true);
    // The first addItem already made index 0 current while signals were blocked. So
    // setCurrentIndex(0) does not signal, and the explicit call below sends the single playlists
    // request.
    if (mPracticeMenu->count() > 0) {
        mPracticeMenu->setCurrentIndex(0);
        OnPracticeMenuChange();
    } else {
        // An account without practices: nothing more is coming.
        mProgressWheel->hide();
    }
}

// Every practice change empties the table and reloads it for the new practice.
void ChooseUserPlaylistWindow::OnPracticeMenuChange() {
    UpdatePlaylists();
}

// True while any of the four connections has a request in flight.
bool ChooseUserPlaylistWindow::Busy() const {
    for (HttpConnection* connection :
         {mGetPracticeList, mGetPlaylists, mUpdateSelectedPlaylist, mDeleteSelectedPlaylist})
        if (connection->IsBusy())
            return true;
    return false;
}

// The closing OnPlaylistTableChange finds no selection. It disables Load, Update and Follow and
// empties the contents, so Update is turned off here too.
void ChooseUserPlaylistWindow::StartLoading() {
    mProgressWheel->show();
    mLoadButton->setEnabled(false);
    mNewButton->setEnabled(false);
    mPlaylistTable->setEnabled(false);
    mPracticeMenu->setEnabled(false);
    // The selection is cleared before the rows are removed, so no removal leaves a stale selected
    // row.
    mPlaylistTable->clearSelection();
    mPlaylists->removeRows(0, mPlaylists->rowCount());
    OnPlaylistTableChange();
}

void ChooseUserPlaylistWindow::UpdatePlaylists() {
    StartLoading();
    // An empty popup leaves the window in its loading state with the wheel showing.
    const QJsonValue practice = SelectedPracticeId();
    if (practice.isUndefined())
        return;
    ServiceRequest::AddApiHeaders(*mGetPlaylists, mContext.prefs);
    mGetPlaylists->Send(
        "GET", ServiceRequest::Address(mContext, CloudPlaylists::PracticePlaylistsPath(practice)));
}

void ChooseUserPlaylistWindow::OnGetPlaylistsAnswer(const QUrl&, int status,
                                                    const QByteArray& body) {
    if (status != 200) {
        // The window stays in its loading state; Done still closes it.
        MessageBox::Alert(kPlaylistsFailed, this);
        return;
    }
    // An unreadable list is told, and the window becomes usable with no rows.
    const Outcome<QList<CloudPlaylists::Playlist>> read = CloudPlaylists::ReadPlaylists(body);
    if (!read)
        MessageBox::Alert(kPlaylistsFailed, this);
    // An unreadable answer yields an empty list, so the loop adds no rows.
    const QList<CloudPlaylists::Playlist> playlists = read.ValueOr({});
    for (const CloudPlaylists::Playlist& playlist : playlists) {
        QList<QStandardItem*> row;
        // Cell order follows the PlaylistColumn enum: id, name, content, date.
        for (const QString& text : {playlist.id, OutsideText::Shown(playlist.name),
                                    playlist.content, playlist.lastModified})
            row << new QStandardItem(text);
        mPlaylists->appendRow(row);
    }
    mPlaylistTable->setEnabled(true);
    mPracticeMenu->setEnabled(true);
    // Load is enabled here, but the following OnPlaylistTableChange turns it off again when no row
    // ends up selected.
    mLoadButton->setEnabled(true);
    // New needs a main playlist with rows, the same test OnNewButton makes.
    mNewButton->setEnabled(mPlaylist->RowCount() > 0);
    // Selecting row 0 emits selectionChanged, which runs OnPlaylistTableChange; with no rows it
    // has to be called directly.
    if (mPlaylists->rowCount() > 0)
        mPlaylistTable->selectRow(0);
    else
        OnPlaylistTableChange(); // nothing to load or update
    mProgressWheel->hide();
}

// The selection arguments of the signal are ignored; the current selection is read instead.
void ChooseUserPlaylistWindow::OnPlaylistTableChange() {
    const int row = SelectedRow();
    mFollowButton->setEnabled(row >= 0);
    if (row < 0) {
        mLoadButton->setEnabled(false);
        mUpdateButton->setEnabled(false);
        mContents->DeleteAllRows();
        return;
    }
    // The contents are parsed from the hidden content column of the selected row.
    mContents->LoadPlaylistText(mPlaylists->item(row, ContentColumn)->text());
    mLoadButton->setEnabled(true);
    mUpdateButton->setEnabled(true);
}

// The menu gets `parent` as its Qt parent; the caller shows it and decides its lifetime.
QMenu* ChooseUserPlaylistWindow::ConstructContextualMenu(QWidget* parent) {
    const QString id = SelectedPlaylistId();
    if (id.isEmpty() || Busy())
        return nullptr;
    auto* menu = new QMenu(parent);
    // The items act on the playlist the menu was opened for, whatever is selected later.
    for (const QString& item : {kRename, kDelete})
        connect(menu->addAction(item), &QAction::triggered, this,
                [this, item, id] { ContextualMenuAction(item, id); });
    return menu;
}

// The menu deletes itself once dismissed; popup() returns at once, and the chosen item acts later
// through its lambda.
void ChooseUserPlaylistWindow::OnPlaylistTableContextualMenu(const QPoint& position) {
    QMenu* menu = ConstructContextualMenu(this);
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(mPlaylistTable->viewport()->mapToGlobal(position));
}

// This overload acts on whatever playlist is selected at the moment of the call.
void ChooseUserPlaylistWindow::ContextualMenuAction(const QString& text) {
    ContextualMenuAction(text, SelectedPlaylistId());
}

// Text that matches neither label does nothing.
void ChooseUserPlaylistWindow::ContextualMenuAction(const QString& text, const QString& id) {
    if (text == kRename)
        RenamePlaylistWithId(id);
    else if (text == kDelete)
        DeletePlaylistWithId(id);
}

// The same guard as the menu applies, in case the state changed since the menu opened. A
// successful save reloads the list.
void ChooseUserPlaylistWindow::RenamePlaylistWithId(const QString& id) {
    if (id.isEmpty() || Busy())
        return;
    auto* dialog = new RenamePlaylist(mContext, this, mPlaylist, id);
    connect(dialog, &PlaylistNameDialog::Saved, this, &ChooseUserPlaylistWindow::UpdatePlaylists);
    dialog->show();
}

// The request is sent before StartLoading. StartLoading clears the selection, but `id` was already
// captured, and Busy() is true from Send onward.
void ChooseUserPlaylistWindow::DeletePlaylistWithId(const QString& id) {
    if (id.isEmpty() || Busy())
        return;
    ServiceRequest::AddApiHeaders(*mDeleteSelectedPlaylist, mContext.prefs);
    mDeleteSelectedPlaylist->Send(
        "DELETE", ServiceRequest::Address(mContext, CloudPlaylists::PlaylistPath(id)));
    StartLoading();
}

void ChooseUserPlaylistWindow::OnDeleteSelectedPlaylistAnswer(const QUrl& url, int status,
                                                              const QByteArray& body) {
    // Failure or success, the list is reloaded afterwards, so it matches what the service now
    // holds.
    if (status != 200) {
        MessageBox::Alerts({kDeleteFailed, CloudPlaylists::DeleteFailureDetails(status, url, body)},
                           this, this, [this] { UpdatePlaylists(); });
        return;
    }
    UpdatePlaylists();
}

void ChooseUserPlaylistWindow::OnDoneButton() {
    close();
}

// With no contents the window just closes and the main playlist is left untouched.
void ChooseUserPlaylistWindow::OnLoadButton() {
    if (mContents->RowCount() > 0) {
        // Rows that are only line ends would leave the practice's playlist empty.
        if (!mContents->HasSegments()) {
            MessageBox::Alert(kNothingToLoad, this);
            return;
        }
        mPlaylist->ReplacePlaylist(mContents->PlaylistText());
    }
    close();
}

void ChooseUserPlaylistWindow::OnFollowButton() {
    // Follow acts only on a selected row while nothing is in flight.
    const int row = SelectedRow();
    if (row < 0 || Busy())
        return;
    if (!mContents->HasSegments()) {
        MessageBox::Alert(kNothingToLoad, this);
        return;
    }
    // The fields are taken from the selected row's cells and the practice chosen in the popup.
    FollowedPlaylist chosen;
    chosen.playlistId = mPlaylists->item(row, IdColumn)->text();
    chosen.practiceId = SelectedPracticeId();
    chosen.name = mPlaylists->item(row, NameColumn)->text();
    chosen.content = mPlaylists->item(row, ContentColumn)->text();
    // The opener loads and follows it; this window is done.
    emit FollowChosen(chosen);
    close();
}

// Update needs a main playlist with rows, a selected cloud playlist, and no request in flight.
void ChooseUserPlaylistWindow::OnUpdateButton() {
    const QString id = SelectedPlaylistId();
    if (mPlaylist->RowCount() == 0 || id.isEmpty() || Busy())
        return;
    // Without local files the upload starts at once; otherwise the user is asked first.
    if (!CloudPlaylists::HoldsLocalFiles(mPlaylist->PlaylistText())) {
        UpdateSelectedPlaylist(id);
        return;
    }
    // The question returns at once, and its answer arrives later in the callback.
    MessageBox::Ask({QStringLiteral("This playlist holds movie files from this computer."),
                     QStringLiteral("The practice's other computers cannot play them. Update the "
                                    "cloud playlist all the same?"),
                     QStringLiteral("Update"), QStringLiteral("Cancel"), QString(),
                     MessageBox::Icon::Caution},
                    this, this, [this, id](MessageBox::Answer answer) {
                        // The list may have reloaded meanwhile: the playlist asked about, or none.
                        if (answer == MessageBox::Action && !Busy() && SelectedPlaylistId() == id &&
                            mPlaylist->RowCount() > 0)
                            UpdateSelectedPlaylist(id);
                    });
}

// The main playlist's text is sent as a JSON body with PUT to the selected playlist's path.
// StartLoading follows, so the list reloads after the answer.
void ChooseUserPlaylistWindow::UpdateSelectedPlaylist(const QString& id) {
    ServiceRequest::AddApiHeaders(*mUpdateSelectedPlaylist, mContext.prefs);
    mUpdateSelectedPlaylist->SetRequestContent(
        CloudPlaylists::UpdateBody(mPlaylist->PlaylistText()), "application/json");
    mUpdateSelectedPlaylist->Send(
        "PUT", ServiceRequest::Address(mContext, CloudPlaylists::PlaylistPath(id)));
    StartLoading();
}

// Success reloads the list for the current practice.
void ChooseUserPlaylistWindow::OnUpdateSelectedPlaylistAnswer(const QUrl&, int status,
                                                              const QByteArray&) {
    if (status == 200)
        UpdatePlaylists();
    else
        MessageBox::Alert(kUpdateFailed, this); // stays loading; Done still closes
}

// The new playlist is made in the selected practice, and a successful save reloads the list.
void ChooseUserPlaylistWindow::OnNewButton() {
    const QJsonValue practice = SelectedPracticeId();
    if (mPlaylist->RowCount() == 0 || practice.isUndefined() || Busy())
        return;
    auto* dialog = new NewPlaylist(mContext, this, mPlaylist, practice);
    connect(dialog, &PlaylistNameDialog::Saved, this, &ChooseUserPlaylistWindow::UpdatePlaylists);
    dialog->show();
}

// Any of the four requests that fails to get an answer ends the visit: the alert closes the window
// once dismissed.
void ChooseUserPlaylistWindow::OnRequestFailed(const QString& reason) {
    MessageBox::Alert(reason, this, this, [this] { close(); });
}
