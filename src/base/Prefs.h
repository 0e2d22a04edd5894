#pragma once

#include "base/Outcome.h"
#include "base/PrefKey.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

// The key-value store that survives restarts: one JSON object in
// <application-support>/<app name>/<app name>.prefs. Values are text, Boolean, 64-bit integer or
// no value (a null QVariant). Everything happens in memory; Save, or a PendingWrite taken from
// the store, writes the file (PrefsAutoSave writes it soon after every change). The file may hold
// other members (an older or newer program's); they are kept but not reachable here.
// The application object owns the program's one store and hands it on in the ServiceContext.
class Prefs {
public:
    explicit Prefs(const QString& appName);
    QVariant Get(PrefKey key) const;
    // Calls the change listener when the table changes (storing the value a key already holds
    // is no change).
    void Set(PrefKey key, const QVariant& value);
    // True when the key has a stored value (a key kept with no value does not count).
    bool HasValue(PrefKey key) const { return !Get(key).isNull(); }

    // False when there is no store to load or it cannot be used; a store that exists but cannot
    // be read (no permission, an I/O error) is also logged, and Save then leaves it alone rather
    // than replace it with what this run knows.
    bool Load();
    // Writes the whole table now; the reason names the file and what went wrong.
    Outcome<void> Save();

    // The table as it is now (a shared copy, so taking it costs nothing), ready to be turned into
    // JSON and written later on any thread. Writes of one store never overlap, and one taken
    // earlier never replaces one taken later that is already written.
    class PendingWrite {
    public:
        Outcome<void> Write() const;

    private:
        friend class Prefs;
        struct Order;
        QString mFile;
        QVariantMap mTable;
        quint64 mGeneration = 0;
        std::shared_ptr<Order> mOrder;
        // Set when there is nothing this store may write (no Load yet, an unreadable file).
        QString mRefusal;
    };
    PendingWrite PrepareSave();

    // Called on the store's thread after each Set that changed the table; one listener.
    void SetChangeListener(std::function<void()> listener) { mChanged = std::move(listener); }

    QString fileName() const { return mPreferencesFile; }
    const QVariantMap& table() const { return mPreferences; }

    // Largest file Load reads (the playlist is the one big value: 16 MiB of playlist text at
    // most, twice that once escaped as JSON).
    static constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

    // Where Load looks for the store of `appName`.
    static QString FolderFor(const QString& appName);

private:
    QString mAppName;
    QVariantMap mPreferences;
    QString mPreferencesFile;
    bool mUnreadable = false;
    quint64 mGeneration = 0;
    std::shared_ptr<PendingWrite::Order> mWriteOrder;
    std::function<void()> mChanged;
};
