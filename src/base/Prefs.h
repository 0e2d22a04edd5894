#pragma once

#include "base/PrefKey.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

// The key-value store that survives restarts: one JSON object in
// <application-support>/<app name>/<app name>.prefs. Values are text, Boolean, 64-bit integer or
// no value (a null QVariant). Everything happens in memory; only Save writes the file. The file
// may hold other members (an older or newer program's); they are kept but not reachable here.
// The application object owns the program's one store and hands it on in the ServiceContext.
class Prefs {
public:
    explicit Prefs(const QString& appName);
    QVariant Get(PrefKey key) const;
    void Set(PrefKey key, const QVariant& value);
    // True when the key has a stored value (a key kept with no value does not count).
    bool HasValue(PrefKey key) const { return !Get(key).isNull(); }

    // False when there is no store to load or it cannot be used; a store that exists but cannot
    // be read (no permission, an I/O error) is also logged, and Save then leaves it alone rather
    // than replace it with what this run knows.
    bool Load();
    bool Save();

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
};
