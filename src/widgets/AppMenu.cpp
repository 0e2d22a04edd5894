/*
 * Builds the File, Edit and Help menu bars from one set of QActions owned by an AppMenu, so every
 * window's bar shows and triggers the same items. The constructor makes one action per item from
 * the caption table, sets shortcuts and roles, and wires each action to its handler. It also
 * watches application focus so UpdateEnabling can recompute which items are enabled. editCommand
 * routes Edit commands in a fixed order: the registered playlist undo stack, then the playlist
 * rows, then the focused text widget. The setters hold their targets in QPointers and reconnect
 * change signals, so enabling follows every change without polling.
 */
#include "widgets/AppMenu.h"

#include "base/Version.h"
#include "widgets/MessageBox.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWindow>
#include <initializer_list>
#include <optional>

namespace {
// Items in menu order; an empty entry is a separator.
using Entries = std::initializer_list<std::optional<MenuItem>>;
// build walks these lists in order, so moving an entry here moves it in every window's bar; each
// std::nullopt becomes a separator.
const Entries kFile = {MenuItem::FileImportPlaylist,
                       MenuItem::FileExportPlaylist,
                       std::nullopt,
                       MenuItem::FileStartPlaylist,
                       MenuItem::FileOpeningHours,
                       std::nullopt,
                       MenuItem::FileSignOut,
                       std::nullopt,
                       MenuItem::FileQuit};
const Entries kEdit = {MenuItem::EditUndo,  MenuItem::EditRedo, std::nullopt,
                       MenuItem::EditCut,   MenuItem::EditCopy, MenuItem::EditPaste,
                       MenuItem::EditClear, std::nullopt,       MenuItem::EditSelectAll};
const Entries kHelp = {MenuItem::HelpOnlineSupport,
                       std::nullopt,
                       MenuItem::HelpZUNOFacebook,
                       MenuItem::HelpZUNOTwitter,
                       MenuItem::HelpZUNOInstagram,
                       std::nullopt,
                       MenuItem::HelpShowLogFolder,
                       MenuItem::HelpCopyDiagnostics,
                       std::nullopt,
                       MenuItem::AboutZUNOTV};

// UpdateEnabling enables or disables these together, from whether the playlist window is the
// active window and nothing else.
const MenuItem kPlaylistItems[] = {MenuItem::FileImportPlaylist, MenuItem::FileExportPlaylist,
                                   MenuItem::FileStartPlaylist, MenuItem::FileOpeningHours,
                                   MenuItem::FileSignOut};
// The constructor routes each of these actions' triggers to editCommand, passing the item itself.
const MenuItem kEditItems[] = {MenuItem::EditUndo,     MenuItem::EditRedo,  MenuItem::EditCut,
                               MenuItem::EditCopy,     MenuItem::EditPaste, MenuItem::EditClear,
                               MenuItem::EditSelectAll};

struct ItemText {
    const char* name;
    const char* caption;
};
// Expands the same item list that defines MenuItem, so entry i holds the enumerator name and
// caption of the item whose value is i; the constructor's static_assert checks the counts agree.
const ItemText kItemTexts[] = {
#define REELMONT_MENU_ITEM_TEXT(item, caption) {#item, caption},
    REELMONT_MENU_ITEMS(REELMONT_MENU_ITEM_TEXT)
#undef REELMONT_MENU_ITEM_TEXT
};

// A QLineEdit, QTextEdit or QPlainTextEdit counts only when it is not read-only; null or any other
// widget gives false, since qobject_cast of null is null.
bool isEditable(QWidget* w) {
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return !line->isReadOnly();
    if (auto* text = qobject_cast<QTextEdit*>(w))
        return !text->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        return !plain->isReadOnly();
    return false;
}

// Read-only fields count here, so Copy and Select All stay available in them while Cut, Paste and
// Delete also need isEditable.
bool isText(QWidget* w) {
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
           qobject_cast<QPlainTextEdit*>(w);
}
} // namespace

AppMenu::AppMenu(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("MainMenuBar"));
    // Stops compilation if the caption table and the enumerator count ever differ, which keeps
    // Item's index lookup in range for every MenuItem.
    static_assert(std::size(kItemTexts) == std::size_t(ItemCount));
    for (int i = 0; i < ItemCount; ++i) {
        // Each action is parented to this object, so it lives as long as the AppMenu and is shared
        // by every bar that build creates.
        auto* action = new QAction(QString::fromUtf8(kItemTexts[i].caption), this);
        action->setObjectName(QLatin1String(kItemTexts[i].name));
        mItems[i] = action;
    }
    auto shortcut = [](Qt::Key key) { return QKeySequence(Qt::CTRL | key); };

    // Only this item is checkable; nothing here sets or reads its checked state.
    Item(MenuItem::FileStartPlaylist)->setCheckable(true);
    QAction* quit = Item(MenuItem::FileQuit);
    quit->setShortcut(shortcut(Qt::Key_Q));
    quit->setShortcutContext(Qt::ApplicationShortcut); // also from windows without a menu bar
    // QuitRole and AboutRole (below) let Qt move these items into the application menu on
    // platforms that have one.
    quit->setMenuRole(QAction::QuitRole);
    Item(MenuItem::EditUndo)->setShortcut(shortcut(Qt::Key_Z));
    Item(MenuItem::EditRedo)->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    Item(MenuItem::EditCut)->setShortcut(shortcut(Qt::Key_X));
    Item(MenuItem::EditCopy)->setShortcut(shortcut(Qt::Key_C));
    Item(MenuItem::EditPaste)->setShortcut(shortcut(Qt::Key_V));
    Item(MenuItem::EditSelectAll)->setShortcut(shortcut(Qt::Key_A));
    Item(MenuItem::AboutZUNOTV)->setMenuRole(QAction::AboutRole);

    connect(quit, &QAction::triggered, this, &AppMenu::Quit);
    // A shortcut of the menu bar works only where a visible, unblocked window shows that bar:
    // not in the connecting or playback window, nor under a modal dialog. Every window that
    // opens gets the Quit item as well.
    qApp->installEventFilter(this);
    // The lambda captures the item by value, so each action calls editCommand with its own item.
    for (MenuItem item : kEditItems)
        connect(Item(item), &QAction::triggered, this, [this, item] { editCommand(item); });
    connect(Item(MenuItem::AboutZUNOTV), &QAction::triggered, this, &AppMenu::OnAboutZUNOTV);
    connect(Item(MenuItem::HelpOnlineSupport), &QAction::triggered, this,
            &AppMenu::OnHelpOnlineSupport);
    connect(Item(MenuItem::HelpZUNOFacebook), &QAction::triggered, this,
            &AppMenu::OnHelpZUNOFacebook);
    connect(Item(MenuItem::HelpZUNOTwitter), &QAction::triggered, this,
            &AppMenu::OnHelpZUNOTwitter);
    connect(Item(MenuItem::HelpZUNOInstagram), &QAction::triggered, this,
            &AppMenu::OnHelpZUNOInstagram);
    connect(Item(MenuItem::HelpShowLogFolder), &QAction::triggered, this,
            &AppMenu::OnHelpShowLogFolder);
    connect(Item(MenuItem::HelpCopyDiagnostics), &QAction::triggered, this,
            &AppMenu::OnHelpCopyDiagnostics);

    // Focus moving between widgets or windows changes which field or window the Edit and File
    // items act on; the direct call below sets the state before any focus change happens.
    connect(qApp, &QApplication::focusChanged, this, &AppMenu::UpdateEnabling);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &AppMenu::UpdateEnabling);
    UpdateEnabling();
}

// Quitting goes out while every window still exists, closeAllWindows then lets each window handle
// its close event, and only after that does quit end the event loop.
void AppMenu::Quit() {
    emit Quitting();
    // Windows store their state as they close; then the event loop ends.
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

bool AppMenu::eventFilter(QObject* watched, QEvent* event) {
    // Only Show events of top-level widgets other than popups, tooltips and splash screens are
    // handled; the contains check stops a window that is shown again from getting the action
    // twice.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        const Qt::WindowType type = window->windowType();
        if (window->isWindow() && type != Qt::Popup && type != Qt::ToolTip &&
            type != Qt::SplashScreen) {
            QAction* quit = Item(MenuItem::FileQuit);
            if (!window->actions().contains(quit))
                window->addAction(quit);
        }
    }
    // The event is never consumed; it always continues to its target.
    return QObject::eventFilter(watched, event);
}

QAction* AppMenu::Item(MenuItem item) const {
    // The enum values run from 0 to ItemCount - 1 in macro order, so the value is the array index;
    // a value outside that range can only come from a cast, and it stops the program with qFatal
    // instead of reading past the array.
    const auto index = std::size_t(item);
    if (index >= mItems.size())
        qFatal("AppMenu: no menu item %zu", index);
    return mItems[index];
}

// Each call makes a new QMenuBar owned by parent but filled with the shared actions, so changes to
// enabling, text or checked state show in every bar at once.
QMenuBar* AppMenu::build(QWidget* parent) {
    auto* bar = new QMenuBar(parent);
    bar->setObjectName(QStringLiteral("MainMenuBar"));
    auto fill = [&](const char* objectName, const QString& title, const auto& entries) {
        QMenu* menu = bar->addMenu(title);
        menu->setObjectName(QLatin1String(objectName));
        for (const std::optional<MenuItem>& entry : entries) {
            if (entry)
                menu->addAction(Item(*entry));
            else
                menu->addSeparator();
        }
        // Refreshing just before a menu opens catches changes that no connected signal reports,
        // such as new clipboard text.
        connect(menu, &QMenu::aboutToShow, this, &AppMenu::UpdateEnabling);
    };
    fill("FileMenu", QStringLiteral("&File"), kFile);
    fill("EditMenu", QStringLiteral("&Edit"), kEdit);
    fill("HelpMenu", QStringLiteral("Help"), kHelp);
    return bar;
}

// setMenuBar gives the QMainWindow ownership of the bar and places it above the central widget.
void AppMenu::InstallOn(QMainWindow* window) {
    window->setMenuBar(build(window));
}

QMenuBar* AppMenu::MenuBarFor(QWidget* window) {
    return build(window);
}

// The children move into content first, then the bar is laid out above it. The window's fixed
// height adds the bar's hint, so a designed 800x600 with a 24-pixel bar gives 800x624. Further
// controls placed at designed coordinates belong in the returned content widget.
QWidget* AppMenu::AddMenuBarAbove(QWidget* window, const QSize& designed) {
    auto* content = new QWidget(window);
    content->setObjectName(QStringLiteral("Content"));
    content->setFixedSize(designed);
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Skips the new content widget itself and any child that is its own top-level window, such
        // as a dialog parented to this window.
        if (child == content || child->isWindow())
            continue;
        // setParent hides a widget, so each child's visibility is read before the move and
        // restored after it.
        const bool hidden = child->isHidden();
        child->setParent(content); // keeps its place, relative to the content area
        child->setHidden(hidden);
    }
    QMenuBar* bar = MenuBarFor(window);
    // The bar looks as it does on every other window, whatever the window's own colours.
    bar->setPalette(bar->style()->standardPalette());
    bar->setAutoFillBackground(true);
    // The layout's menu-bar slot keeps the bar above content and outside content's fixed-size
    // area.
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(bar);
    layout->addWidget(content);
    window->setFixedSize(designed.width(), designed.height() + bar->sizeHint().height());
    return content;
}

void AppMenu::SetPlaylistWindow(QWidget* window) {
    // The QPointer reads as null once the window is destroyed, and the File items then turn off.
    mPlaylistWindow = window;
    UpdateEnabling();
}

void AppMenu::SetUndoStack(QUndoStack* stack) {
    // Drops every connection from the old stack to this object before switching, so a stack that
    // is no longer registered cannot trigger updates; a null stack leaves Undo and Redo to the
    // focused text field.
    if (mUndoStack)
        disconnect(mUndoStack, nullptr, this, nullptr);
    mUndoStack = stack;
    // A disabled item's shortcut does nothing: the items follow every step at once.
    if (stack)
        connect(stack, &QUndoStack::indexChanged, this, &AppMenu::UpdateEnabling);
    UpdateEnabling();
}

void AppMenu::SetPlaylistView(QAbstractItemView* view, std::function<void()> deleteRows) {
    // The old view, its model and its selection model were each connected, so each one is
    // disconnected.
    if (mPlaylistView) {
        disconnect(mPlaylistView, nullptr, this, nullptr);
        if (mPlaylistView->model())
            disconnect(mPlaylistView->model(), nullptr, this, nullptr);
        if (mPlaylistView->selectionModel())
            disconnect(mPlaylistView->selectionModel(), nullptr, this, nullptr);
    }
    mPlaylistView = view;
    // The delete callback is kept only while a view is registered.
    mDeleteRows = view ? std::move(deleteRows) : std::function<void()>();
    // As with Undo: a disabled item's shortcut does nothing, so the items follow every change.
    if (view && view->model() && view->selectionModel()) {
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &AppMenu::UpdateEnabling);
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(view->model(), signal, this, &AppMenu::UpdateEnabling);
        connect(view->model(), &QAbstractItemModel::modelReset, this, &AppMenu::UpdateEnabling);
    }
    UpdateEnabling();
}

QAbstractItemView* AppMenu::playlistRows() const {
    // The rows are the target only while the playlist window is active, the view has both models
    // and focus is outside any text widget; a line edit focused in that window takes Delete and
    // Select All itself.
    const bool playlistActive = mPlaylistWindow && mPlaylistWindow->isActiveWindow();
    const bool usable = mPlaylistView && mPlaylistView->model() && mPlaylistView->selectionModel();
    return playlistActive && usable && !isText(QApplication::focusWidget()) ? mPlaylistView.data()
                                                                            : nullptr;
}

QUndoStack* AppMenu::playlistHistory() const {
    // Undo and Redo step through the playlist history only under the same active-window and
    // no-text-focus conditions as the rows.
    const bool playlistActive = mPlaylistWindow && mPlaylistWindow->isActiveWindow();
    return playlistActive && !isText(QApplication::focusWidget()) ? mUndoStack.data() : nullptr;
}

// Recomputes every item's enabled state and the Undo and Redo captions from the current focus and
// registrations; it keeps no state of its own, so any signal can call it any number of times.
void AppMenu::UpdateEnabling() {
    const bool playlistActive = mPlaylistWindow && mPlaylistWindow->isActiveWindow();
    for (MenuItem item : kPlaylistItems)
        Item(item)->setEnabled(playlistActive);

    // What the focused field can do now, as its own context menu would offer it.
    QWidget* focus = QApplication::focusWidget();
    const bool editable = isEditable(focus);
    // copyable starts true, so only a QLineEdit in a non-Normal echo mode, such as Password,
    // blocks Cut and Copy; with no text widget focused, selection stays false and both are off
    // anyway.
    bool undo = false, redo = false, selection = false, copyable = true, paste = false, any = false;
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        undo = line->isUndoAvailable();
        redo = line->isRedoAvailable();
        selection = line->hasSelectedText();
        copyable = line->echoMode() == QLineEdit::Normal;
        any = !line->text().isEmpty();
    } else if (auto* text = qobject_cast<QTextEdit*>(focus)) {
        undo = text->document()->isUndoAvailable();
        redo = text->document()->isRedoAvailable();
        selection = text->textCursor().hasSelection();
        any = !text->document()->isEmpty();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
        undo = plain->document()->isUndoAvailable();
        redo = plain->document()->isRedoAvailable();
        selection = plain->textCursor().hasSelection();
        any = !plain->document()->isEmpty();
    }
    // Paste needs an editable field and non-empty clipboard text; the playlist rows never enable
    // it.
    if (editable) {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        paste = clipboard && !clipboard->text().isEmpty();
    }
    // The items say which playlist change they take back or do again.
    const auto step = [](const char* caption, const QString& what) {
        return what.isEmpty() ? QLatin1String(caption)
                              : QLatin1String(caption) + QLatin1Char(' ') + what;
    };
    // When the playlist history applies, Undo and Redo follow the stack and not the focused
    // widget.
    if (QUndoStack* history = playlistHistory()) {
        Item(MenuItem::EditUndo)->setEnabled(history->canUndo());
        Item(MenuItem::EditUndo)->setText(step("&Undo", history->undoText()));
        Item(MenuItem::EditRedo)->setEnabled(history->canRedo());
        Item(MenuItem::EditRedo)->setText(step("&Redo", history->redoText()));
    } else {
        Item(MenuItem::EditUndo)->setEnabled(editable && undo);
        // The captions go back to their plain form here, since they may still name the last
        // playlist step.
        Item(MenuItem::EditUndo)->setText(step("&Undo", {}));
        Item(MenuItem::EditRedo)->setEnabled(editable && redo);
        Item(MenuItem::EditRedo)->setText(step("&Redo", {}));
    }
    Item(MenuItem::EditCut)->setEnabled(editable && selection && copyable);
    // Copy does not need an editable field, so a read-only field can still copy its selection.
    Item(MenuItem::EditCopy)->setEnabled(selection && copyable);
    Item(MenuItem::EditPaste)->setEnabled(paste);
    // Delete needs selected rows and Select All needs at least one row; otherwise both follow the
    // focused text field.
    if (QAbstractItemView* rows = playlistRows()) {
        Item(MenuItem::EditClear)->setEnabled(rows->selectionModel()->hasSelection());
        Item(MenuItem::EditSelectAll)->setEnabled(rows->model()->rowCount() > 0);
    } else {
        Item(MenuItem::EditClear)->setEnabled(editable && selection);
        // Select All in a text field needs some text, so an empty field keeps it disabled.
        Item(MenuItem::EditSelectAll)->setEnabled(isText(focus) && any);
    }
}

// Uses the same checks as UpdateEnabling in the same order: the playlist history for Undo and
// Redo, then the playlist rows for Delete and Select All, then the focused text widget.
void AppMenu::editCommand(MenuItem item) {
    if (QUndoStack* history = playlistHistory()) {
        if (item == MenuItem::EditUndo)
            history->undo();
        else if (item == MenuItem::EditRedo)
            history->redo();
        // Undo and Redo end here even when the stack could not step, so they never reach a focused
        // widget.
        if (item == MenuItem::EditUndo || item == MenuItem::EditRedo)
            return;
    }
    if (QAbstractItemView* rows = playlistRows()) {
        // Delete calls the registered callback only when rows are selected; with no callback or no
        // selection it does nothing and still returns below.
        if (item == MenuItem::EditClear && mDeleteRows && rows->selectionModel()->hasSelection())
            mDeleteRows();
        else if (item == MenuItem::EditSelectAll)
            rows->selectAll();
        if (item == MenuItem::EditClear || item == MenuItem::EditSelectAll)
            return;
    }
    QWidget* focus = QApplication::focusWidget();
    // Outside the playlist, only the three text widget kinds are handled; with any other focus the
    // command is ignored.
    if (!isText(focus))
        return;
    const char* command = nullptr;
    switch (item) {
    case MenuItem::EditClear:
        // Delete removes the selection; with none it must not take the next character.
        if (auto* line = qobject_cast<QLineEdit*>(focus)) {
            if (line->hasSelectedText())
                line->del();
        } else if (auto* text = qobject_cast<QTextEdit*>(focus))
            text->textCursor().removeSelectedText();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
            plain->textCursor().removeSelectedText();
        return;
    case MenuItem::EditUndo:
        command = "undo";
        break;
    case MenuItem::EditRedo:
        command = "redo";
        break;
    case MenuItem::EditCut:
        command = "cut";
        break;
    case MenuItem::EditCopy:
        command = "copy";
        break;
    case MenuItem::EditPaste:
        command = "paste";
        break;
    case MenuItem::EditSelectAll:
        command = "selectAll";
        break;
    default:
        return;
    }
    // Calls the widget's slot by name through the meta-object; QLineEdit, QTextEdit and
    // QPlainTextEdit each have undo, redo, cut, copy, paste and selectAll slots.
    QMetaObject::invokeMethod(focus, command);
}

QString AppMenu::AboutText() {
    return QStringLiteral("Reelmont version ") + Version::Text() + QLatin1Char('\n') +
           Version::Copyright;
}

// These fixed addresses are opened in the desktop's default handler by the Help slots below.
QUrl AppMenu::HelpPage() {
    return QUrl(QStringLiteral("https://www.brenlow.com/support/reelmont"));
}
QUrl AppMenu::FacebookPage() {
    return QUrl(QStringLiteral("https://www.facebook.com/brenlow"));
}
QUrl AppMenu::TwitterPage() {
    return QUrl(QStringLiteral("https://twitter.com/brenlow"));
}
QUrl AppMenu::InstagramPage() {
    return QUrl(QStringLiteral("https://www.instagram.com/brenlow"));
}

void AppMenu::OnAboutZUNOTV() {
    // The box is parented to the active window, which is null when no window of the program is
    // active.
    MessageBox::Inform(QStringLiteral("About Reelmont"), AboutText(), QApplication::activeWindow());
}

void AppMenu::OnHelpOnlineSupport() {
    QDesktopServices::openUrl(HelpPage());
}
void AppMenu::OnHelpZUNOFacebook() {
    QDesktopServices::openUrl(FacebookPage());
}
void AppMenu::OnHelpZUNOTwitter() {
    QDesktopServices::openUrl(TwitterPage());
}
void AppMenu::OnHelpZUNOInstagram() {
    QDesktopServices::openUrl(InstagramPage());
}

void AppMenu::SetDiagnostics(std::function<QString()> diagnostics) {
    mDiagnostics = std::move(diagnostics);
}

// Show Log Folder shows this text instead of opening a folder, since the log goes to the system
// journal.
QString AppMenu::LogPlaceText() {
    return QStringLiteral(
        "Reelmont writes its log to the system journal (on Debian kept in /var/log/journal), "
        "not to a folder of its own.\n\n"
        "To read it, open Terminal and type:\n"
        "    journalctl --user -u reelmont\n"
        "when Reelmont starts by itself at login (its service), or\n"
        "    journalctl -t reelmont\n"
        "for the problems it noted however it was started.\n\n"
        "Without a terminal: Help \u25B8 Copy Diagnostics copies the last problems, the version "
        "and this computer's details; paste them into an e-mail to support.");
}

void AppMenu::OnHelpShowLogFolder() {
    MessageBox::Inform(QStringLiteral("Reelmont Log"), LogPlaceText(),
                       QApplication::activeWindow());
}

void AppMenu::OnHelpCopyDiagnostics() {
    // Until SetDiagnostics has supplied a callback, choosing the item does nothing, with no
    // message; the text is built only when the item is chosen.
    if (!mDiagnostics)
        return;
    QGuiApplication::clipboard()->setText(mDiagnostics());
    MessageBox::Inform(QStringLiteral("Copy Diagnostics"),
                       QStringLiteral("The diagnostics are on the clipboard. Paste them into "
                                      "your e-mail to Brenlow support."),
                       QApplication::activeWindow());
}
