#include "widgets/AppMenu.h"

#include "base/Version.h"
#include "widgets/MessageBox.h"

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
#include <QVBoxLayout>
#include <QWindow>

namespace {
// Items in menu order; an empty name is a separator.
struct Entry {
    const char* name;
    const char* caption;
};
const Entry kFile[] = {{"FileImportPlaylist", "Import Playlist..."},
                       {"FileExportPlaylist", "Export Playlist..."},
                       {"", "-"},
                       {"FileStartPlaylist", "Start My Playlist Automatically"},
                       {"", "-"},
                       {"FileSignOut", "Sign Out"},
                       {"", "-"},
                       {"FileQuit", "&Quit"}};
const Entry kEdit[] = {{"EditUndo", "&Undo"},
                       {"", "-"},
                       {"EditCut", "Cu&t"},
                       {"EditCopy", "&Copy"},
                       {"EditPaste", "&Paste"},
                       {"EditClear", "&Delete"},
                       {"", "-"},
                       {"EditSelectAll", "Select &All"}};
const Entry kHelp[] = {
    {"HelpOnlineSupport", "Reelmont Support"},  {"", "-"},
    {"HelpZUNOFacebook", "Brenlow Facebook"},   {"HelpZUNOTwitter", "Brenlow Twitter"},
    {"HelpZUNOInstagram", "Brenlow Instagram"}, {"", "-"},
    {"AboutZUNOTV", "About Reelmont"}};

const char* const kPlaylistItems[] = {"FileImportPlaylist", "FileExportPlaylist",
                                      "FileStartPlaylist", "FileSignOut"};

QPointer<AppMenu>& slot() {
    static QPointer<AppMenu> menu;
    return menu;
}

bool isEditable(QWidget* w) {
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return !line->isReadOnly();
    if (auto* text = qobject_cast<QTextEdit*>(w))
        return !text->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        return !plain->isReadOnly();
    return false;
}

bool isText(QWidget* w) {
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
           qobject_cast<QPlainTextEdit*>(w);
}
} // namespace

AppMenu* AppMenu::instance() {
    if (slot().isNull())
        slot() = new AppMenu(qApp);
    return slot().data();
}

void AppMenu::CreateFor(QObject* owner) {
    if (slot().isNull())
        slot() = new AppMenu(owner);
}

AppMenu::AppMenu(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("MainMenuBar"));
    auto shortcut = [](Qt::Key key) { return QKeySequence(Qt::CTRL | key); };
    for (const Entry& e : kFile)
        if (*e.name)
            add(QLatin1String(e.name), QLatin1String(e.caption));
    for (const Entry& e : kEdit)
        if (*e.name)
            add(QLatin1String(e.name), QLatin1String(e.caption));
    for (const Entry& e : kHelp)
        if (*e.name)
            add(QLatin1String(e.name), QLatin1String(e.caption));

    Item(QStringLiteral("FileStartPlaylist"))->setCheckable(true);
    QAction* quit = Item(QStringLiteral("FileQuit"));
    quit->setShortcut(shortcut(Qt::Key_Q));
    quit->setShortcutContext(Qt::ApplicationShortcut); // also from windows without a menu bar
    quit->setMenuRole(QAction::QuitRole);
    Item(QStringLiteral("EditUndo"))->setShortcut(shortcut(Qt::Key_Z));
    Item(QStringLiteral("EditCut"))->setShortcut(shortcut(Qt::Key_X));
    Item(QStringLiteral("EditCopy"))->setShortcut(shortcut(Qt::Key_C));
    Item(QStringLiteral("EditPaste"))->setShortcut(shortcut(Qt::Key_V));
    Item(QStringLiteral("EditSelectAll"))->setShortcut(shortcut(Qt::Key_A));
    Item(QStringLiteral("AboutZUNOTV"))->setMenuRole(QAction::AboutRole);

    connect(quit, &QAction::triggered, this, &AppMenu::Quit);
    // A shortcut of the menu bar works only where a visible, unblocked window shows that bar:
    // not in the connecting or playback window, nor under a modal dialog. Every window that
    // opens gets the Quit item as well.
    qApp->installEventFilter(this);
    for (const char* name :
         {"EditUndo", "EditCut", "EditCopy", "EditPaste", "EditClear", "EditSelectAll"})
        connect(Item(QLatin1String(name)), &QAction::triggered, this,
                [this, name] { editCommand(QLatin1String(name)); });
    connect(Item(QStringLiteral("AboutZUNOTV")), &QAction::triggered, this,
            &AppMenu::AboutZUNOTV_Action);
    connect(Item(QStringLiteral("HelpOnlineSupport")), &QAction::triggered, this,
            &AppMenu::HelpOnlineSupport_Action);
    connect(Item(QStringLiteral("HelpZUNOFacebook")), &QAction::triggered, this,
            &AppMenu::HelpZUNOFacebook_Action);
    connect(Item(QStringLiteral("HelpZUNOTwitter")), &QAction::triggered, this,
            &AppMenu::HelpZUNOTwitter_Action);
    connect(Item(QStringLiteral("HelpZUNOInstagram")), &QAction::triggered, this,
            &AppMenu::HelpZUNOInstagram_Action);

    connect(qApp, &QApplication::focusChanged, this, &AppMenu::UpdateEnabling);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &AppMenu::UpdateEnabling);
    UpdateEnabling();
}

void AppMenu::Quit() {
    emit Quitting();
    // Windows store their state as they close; then the event loop ends.
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

bool AppMenu::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        const Qt::WindowType type = window->windowType();
        if (window->isWindow() && type != Qt::Popup && type != Qt::ToolTip &&
            type != Qt::SplashScreen) {
            QAction* quit = Item(QStringLiteral("FileQuit"));
            if (!window->actions().contains(quit))
                window->addAction(quit);
        }
    }
    return QObject::eventFilter(watched, event);
}

QAction* AppMenu::add(const QString& name, const QString& caption, const QKeySequence& shortcut) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    mItems.insert(name, action);
    return action;
}

QAction* AppMenu::Item(const QString& name) const {
    return mItems.value(name);
}

QMenuBar* AppMenu::build(QWidget* parent) {
    auto* bar = new QMenuBar(parent);
    bar->setObjectName(QStringLiteral("MainMenuBar"));
    auto fill = [&](const char* objectName, const QString& title, const auto& entries) {
        QMenu* menu = bar->addMenu(title);
        menu->setObjectName(QLatin1String(objectName));
        for (const Entry& e : entries) {
            if (*e.name)
                menu->addAction(Item(QLatin1String(e.name)));
            else
                menu->addSeparator();
        }
        connect(menu, &QMenu::aboutToShow, this, &AppMenu::UpdateEnabling);
    };
    fill("FileMenu", QStringLiteral("&File"), kFile);
    fill("EditMenu", QStringLiteral("&Edit"), kEdit);
    fill("HelpMenu", QStringLiteral("Help"), kHelp);
    return bar;
}

void AppMenu::InstallOn(QMainWindow* window) {
    window->setMenuBar(instance()->build(window));
}

QMenuBar* AppMenu::MenuBarFor(QWidget* window) {
    return instance()->build(window);
}

QWidget* AppMenu::AddMenuBarAbove(QWidget* window, const QSize& designed) {
    auto* content = new QWidget(window);
    content->setObjectName(QStringLiteral("Content"));
    content->setFixedSize(designed);
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child == content || child->isWindow())
            continue;
        const bool hidden = child->isHidden();
        child->setParent(content); // keeps its place, relative to the content area
        child->setHidden(hidden);
    }
    QMenuBar* bar = MenuBarFor(window);
    // The bar looks as it does on every other window, whatever the window's own colours.
    bar->setPalette(bar->style()->standardPalette());
    bar->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(bar);
    layout->addWidget(content);
    window->setFixedSize(designed.width(), designed.height() + bar->sizeHint().height());
    return content;
}

void AppMenu::SetPlaylistWindow(QWidget* window) {
    mPlaylistWindow = window;
    UpdateEnabling();
}

void AppMenu::UpdateEnabling() {
    const bool playlistActive = mPlaylistWindow && mPlaylistWindow->isActiveWindow();
    for (const char* name : kPlaylistItems)
        Item(QLatin1String(name))->setEnabled(playlistActive);

    // What the focused field can do now, as its own context menu would offer it.
    QWidget* focus = QApplication::focusWidget();
    const bool editable = isEditable(focus);
    bool undo = false, selection = false, copyable = true, paste = false, any = false;
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        undo = line->isUndoAvailable();
        selection = line->hasSelectedText();
        copyable = line->echoMode() == QLineEdit::Normal;
        any = !line->text().isEmpty();
    } else if (auto* text = qobject_cast<QTextEdit*>(focus)) {
        undo = text->document()->isUndoAvailable();
        selection = text->textCursor().hasSelection();
        any = !text->document()->isEmpty();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
        undo = plain->document()->isUndoAvailable();
        selection = plain->textCursor().hasSelection();
        any = !plain->document()->isEmpty();
    }
    if (editable) {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        paste = clipboard && !clipboard->text().isEmpty();
    }
    Item(QStringLiteral("EditUndo"))->setEnabled(editable && undo);
    Item(QStringLiteral("EditCut"))->setEnabled(editable && selection && copyable);
    Item(QStringLiteral("EditCopy"))->setEnabled(selection && copyable);
    Item(QStringLiteral("EditPaste"))->setEnabled(paste);
    Item(QStringLiteral("EditClear"))->setEnabled(editable && selection);
    Item(QStringLiteral("EditSelectAll"))->setEnabled(isText(focus) && any);
}

void AppMenu::editCommand(const QString& name) {
    QWidget* focus = QApplication::focusWidget();
    if (!isText(focus))
        return;
    if (name == QLatin1String("EditClear")) {
        // Delete removes the selection; with none it must not take the next character.
        if (auto* line = qobject_cast<QLineEdit*>(focus)) {
            if (line->hasSelectedText())
                line->del();
        } else if (auto* text = qobject_cast<QTextEdit*>(focus))
            text->textCursor().removeSelectedText();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
            plain->textCursor().removeSelectedText();
        return;
    }
    static const QHash<QString, const char*> commands = {
        {QStringLiteral("EditUndo"), "undo"},
        {QStringLiteral("EditCut"), "cut"},
        {QStringLiteral("EditCopy"), "copy"},
        {QStringLiteral("EditPaste"), "paste"},
        {QStringLiteral("EditSelectAll"), "selectAll"}};
    QMetaObject::invokeMethod(focus, commands.value(name));
}

QString AppMenu::AboutText() {
    return QStringLiteral("Reelmont version ") + Version::Text() + QLatin1Char('\n') +
           Version::Copyright;
}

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

void AppMenu::AboutZUNOTV_Action() {
    MessageBox::Inform(QStringLiteral("About Reelmont"), AboutText(), QApplication::activeWindow());
}

void AppMenu::HelpOnlineSupport_Action() {
    QDesktopServices::openUrl(HelpPage());
}
void AppMenu::HelpZUNOFacebook_Action() {
    QDesktopServices::openUrl(FacebookPage());
}
void AppMenu::HelpZUNOTwitter_Action() {
    QDesktopServices::openUrl(TwitterPage());
}
void AppMenu::HelpZUNOInstagram_Action() {
    QDesktopServices::openUrl(InstagramPage());
}
