#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

// The key-value store that survives restarts: one JSON object in
// <application-support>/<app name>/<app name>.prefs. Values are text, Boolean, 64-bit integer or
// no value (a null QVariant). Everything happens in memory; only Save writes the file.
class Prefs {
public:
    explicit Prefs(const QString& appName);
    // A larger file is not ours (a playlist of the largest size, escaped, fits well below); it
    // loads as an unreadable one instead of filling the memory.
    static constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

    QVariant Get(const QString& key) const;
    void Set(const QString& key, const QVariant& value);
    // True when the key has a stored value (a key kept with no value does not count).
    bool HasValue(const QString& key) const { return !Get(key).isNull(); }

    bool Load();
    bool Save();

    QString fileName() const { return mPreferencesFile; }
    const QVariantMap& table() const { return mPreferences; }

    // Where Load looks for the store of `appName`.
    static QString folderFor(const QString& appName);

private:
    QString mAppName;
    QVariantMap mPreferences;
    QString mPreferencesFile;
};

// The program's one store.
namespace ModernPreferences {
void Initialise(const QString& appName);
// The store, or nullptr before Initialise.
Prefs* Preferences();
// Drops the store (tests start each case from nothing).
void Reset();
} // namespace ModernPreferences
