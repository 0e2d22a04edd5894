// The preferences file as the program finds it at start: any bytes at all.
#include "FuzzSupport.h"
#include "base/Prefs.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::App();
    static const QString appName = QStringLiteral("ReelmontFuzz");
    static const QString file = Prefs::FolderFor(appName) + QStringLiteral("/ReelmontFuzz.prefs");
    QDir().mkpath(Prefs::FolderFor(appName));
    if (!Fuzz::WriteFile(file, Fuzz::Bytes(data, size)))
        return 0;

    Prefs prefs(appName);
    if (!prefs.Load())
        return 0;
    // Whatever was read is saved and read back unchanged: nothing is lost across a restart.
    const QVariantMap before = prefs.table();
    FUZZ_CHECK(prefs.Save());
    Prefs again(appName);
    FUZZ_CHECK(again.Load());
    FUZZ_CHECK(again.table().keys() == before.keys());
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const QVariant& a = it.value();
        const QVariant& b = again.table().value(it.key());
        FUZZ_CHECK(a.isNull() == b.isNull());
        FUZZ_CHECK(a.isNull() || a == b);
    }
    return 0;
}
