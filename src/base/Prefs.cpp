#include "base/Prefs.h"

#include "base/BoundedRead.h"
#include "base/SystemLog.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSaveFile>
#include <QStandardPaths>

// Shared by the store and its pending writes: the lock that keeps two writes apart, and the
// newest table on disk.
struct Prefs::PendingWrite::Order {
    QMutex mutex;
    quint64 written = 0;
};

Prefs::Prefs(const QString& appName)
    : mAppName(appName), mWriteOrder(std::make_shared<PendingWrite::Order>()) {}

QString PrefKeyName(PrefKey key) {
    switch (key) {
#define REELMONT_PREF_KEY_NAME(key, name)                                                          \
    case PrefKey::key:                                                                             \
        return QStringLiteral(name);
        REELMONT_PREF_KEYS(REELMONT_PREF_KEY_NAME)
#undef REELMONT_PREF_KEY_NAME
    }
    return {};
}

QList<PrefKey> AllPrefKeys() {
#define REELMONT_PREF_KEY_ITEM(key, name) PrefKey::key,
    return {REELMONT_PREF_KEYS(REELMONT_PREF_KEY_ITEM)};
#undef REELMONT_PREF_KEY_ITEM
}

QVariant Prefs::Get(PrefKey key) const {
    return mPreferences.value(PrefKeyName(key));
}

void Prefs::Set(PrefKey key, const QVariant& value) {
    // Ints from callers are widened so every number is stored and written as a 64-bit integer.
    const bool narrow = value.typeId() == QMetaType::Int || value.typeId() == QMetaType::UInt;
    const QVariant stored = narrow ? QVariant(value.toLongLong()) : value;
    const QString name = PrefKeyName(key);
    const auto old = mPreferences.constFind(name);
    // The playlist is stored at every selection change, mostly unchanged: no write for that.
    if (old != mPreferences.cend() && old->typeId() == stored.typeId() &&
        old->isNull() == stored.isNull() && *old == stored)
        return;
    mPreferences.insert(name, stored);
    if (mChanged)
        mChanged();
}

QString Prefs::FolderFor(const QString& appName) {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QLatin1Char('/') + appName;
}

namespace {
// JSON numbers come back as doubles; whole numbers are the program's integers.
QVariant fromJson(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::Bool:
        return v.toBool();
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        const qint64 i = v.toInteger();
        if (double(i) == d)
            return i;
        return d;
    }
    default:
        return QVariant(); // null, and structures the program never writes
    }
}

QJsonValue toJson(const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return QJsonValue(QJsonValue::Null);
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QJsonValue(v.toLongLong());
    case QMetaType::Double:
        return v.toDouble();
    default:
        return v.toString();
    }
}
} // namespace

bool Prefs::Load() {
    const QString folder = FolderFor(mAppName);
    QDir().mkpath(folder);
    mPreferencesFile = folder + QLatin1Char('/') + mAppName + QStringLiteral(".prefs");
    QFile file(mPreferencesFile);
    mUnreadable = false;
    if (!file.exists())
        return false;
    const auto unreadable = [this, &file] {
        mUnreadable = true;
        SystemLog::error(QStringLiteral("Preferences ") + mPreferencesFile +
                         QStringLiteral(" cannot be read: ") + file.errorString());
        return false;
    };
    if (!file.open(QIODevice::ReadOnly))
        return unreadable();
    // A store the program wrote is far smaller; a file past the limit (replaced by something
    // else, or grown by a fault) is treated as malformed rather than read into memory whole.
    if (file.size() > MaxFileSize)
        return false;
    const Outcome<QByteArray> bytes = ReadAtMost(file, MaxFileSize);
    if (!bytes)
        return file.error() != QFileDevice::NoError ? unreadable() : false;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes.Value(), &err);
    if (err.error != QJsonParseError::NoError)
        return false;
    // Valid JSON that is not an object is treated as an empty store; the next save replaces it.
    QVariantMap table;
    if (doc.isObject()) {
        const QJsonObject o = doc.object();
        for (auto it = o.begin(); it != o.end(); ++it)
            table.insert(it.key(), fromJson(it.value()));
    }
    mPreferences = table;
    return true;
}

Outcome<void> Prefs::Save() {
    return PrepareSave().Write();
}

Prefs::PendingWrite Prefs::PrepareSave() {
    PendingWrite pending;
    pending.mFile = mPreferencesFile;
    pending.mOrder = mWriteOrder;
    if (mPreferencesFile.isEmpty()) {
        pending.mRefusal = QStringLiteral("The preferences were never loaded, so there is no "
                                          "file to save them to.");
        return pending;
    }
    // The store on disk may hold more than this run has seen (the playlist, the tokens).
    if (mUnreadable) {
        pending.mRefusal = QDir::toNativeSeparators(mPreferencesFile) +
                           QStringLiteral(" could not be read when the program started; it is "
                                          "left as it is.");
        return pending;
    }
    pending.mTable = mPreferences;
    pending.mGeneration = ++mGeneration;
    return pending;
}

Outcome<void> Prefs::PendingWrite::Write() const {
    if (!mRefusal.isEmpty())
        return Outcome<void>::Failed(mRefusal);
    QMutexLocker lock(&mOrder->mutex);
    // A later table is on disk already (the quit-time save overtook a write in the background).
    if (mGeneration <= mOrder->written)
        return {};
    QJsonObject o;
    for (auto it = mTable.cbegin(); it != mTable.cend(); ++it)
        o.insert(it.key(), toJson(it.value()));
    const QByteArray json = QJsonDocument(o).toJson(QJsonDocument::Compact);
    const auto failed = [this](const QFileDevice& file) {
        return Outcome<void>::Failed(QDir::toNativeSeparators(mFile) + QStringLiteral(": ") +
                                     file.errorString());
    };
    // Written beside the old file and moved over it, so a failed save never leaves a missing or
    // partial store. Owner-only: the store holds the service tokens.
    QSaveFile file(mFile);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file);
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(json) != json.size()) {
        const Outcome<void> result = failed(file);
        file.cancelWriting();
        return result;
    }
    if (!file.commit())
        return failed(file);
    mOrder->written = mGeneration;
    return {};
}
