// ~/.config/Reelmont/service.json, written by hand.
#include "FuzzSupport.h"
#include "base/ServiceSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::App();
    static const QString path = Fuzz::ScratchPath(QStringLiteral("service.json"));
    QByteArray bytes = Fuzz::Bytes(data, size);
    // The one member that names another file: keep it away from devices that never end.
    if (bytes.contains("extra_ca_file"))
        bytes.replace("/dev/", "/nonexistent/");
    if (!Fuzz::WriteFile(path, bytes))
        return 0;
    const ServiceSettings s = ServiceSettings::FromFile(path);
    FUZZ_CHECK(!s.serviceHost.isEmpty());
    FUZZ_CHECK(!s.assetHost.isEmpty());
    FUZZ_CHECK(!s.clientSecret.isEmpty());
    return 0;
}
