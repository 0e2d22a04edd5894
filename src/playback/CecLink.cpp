#include "playback/CecLink.h"

#include <QTimer>
#include <cstring>
#include <dlfcn.h>
#include <type_traits>

// Only the types and the function declarations: the library itself is loaded at run time.
#include <libcec/cec.h>
#include <libcec/cecc.h>

namespace {

// Opening an adapter talks to it and to the TV; a stuck one gives up after this long.
constexpr uint32_t OpenTimeoutMs = 10000;
constexpr int MaxAdapters = 4;

libcec_connection_t Connection(void* connection) {
    return static_cast<libcec_connection_t>(connection);
}

} // namespace

struct CecLink::Api {
    decltype(&libcec_initialise) initialise = nullptr;
    decltype(&libcec_destroy) destroy = nullptr;
    decltype(&libcec_clear_configuration) clearConfiguration = nullptr;
    decltype(&libcec_detect_adapters) detectAdapters = nullptr;
    decltype(&libcec_open) open = nullptr;
    decltype(&libcec_close) close = nullptr;
    decltype(&libcec_standby_devices) standby = nullptr;
    decltype(&libcec_power_on_devices) powerOn = nullptr;
    decltype(&libcec_set_active_source) setActiveSource = nullptr;
    decltype(&libcec_get_device_power_status) powerStatus = nullptr;
    decltype(&libcec_is_libcec_active_source) isActiveSource = nullptr;
    CEC::libcec_configuration configuration;

    // The name of the first function the library lacks; empty when it has them all.
    QString Resolve(void* library) {
        QString missing;
        auto find = [&](auto& function, const char* name) {
            function =
                reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            if (!function && missing.isEmpty())
                missing = QString::fromLatin1(name);
        };
        find(initialise, "libcec_initialise");
        find(destroy, "libcec_destroy");
        find(clearConfiguration, "libcec_clear_configuration");
        find(detectAdapters, "libcec_detect_adapters");
        find(open, "libcec_open");
        find(close, "libcec_close");
        find(standby, "libcec_standby_devices");
        find(powerOn, "libcec_power_on_devices");
        find(setActiveSource, "libcec_set_active_source");
        find(powerStatus, "libcec_get_device_power_status");
        find(isActiveSource, "libcec_is_libcec_active_source");
        return missing;
    }
};

CecLink::CecLink(const QString& library, QObject* parent)
    : QObject(parent), mLibraryName(library), mCheck(new QTimer(this)) {
    mCheck->setSingleShot(true);
    mCheck->setInterval(AttemptGapMs);
    connect(mCheck, &QTimer::timeout, this, &CecLink::Check);
}

CecLink::~CecLink() {
    Close();
    if (mConnection)
        mApi->destroy(Connection(mConnection));
    // The library stays loaded: it may have started threads of its own that end after this.
    delete mApi;
}

void CecLink::Ask(bool standby) {
    mStandby = standby;
    mAttempt = 0;
    mCheck->stop();
    Send();
}

bool CecLink::Open() {
    if (mOpen)
        return true;
    if (mGaveUp)
        return false;
    const QString notAvailable = QStringLiteral("HDMI-CEC is not available: ");
    if (!mLibrary) {
        mLibrary = dlopen(mLibraryName.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        if (!mLibrary) {
            mGaveUp = true;
            emit Unavailable(notAvailable + QString::fromLocal8Bit(dlerror()));
            return false;
        }
        mApi = new Api;
        const QString missing = mApi->Resolve(mLibrary);
        if (!missing.isEmpty()) {
            mGaveUp = true;
            emit Unavailable(notAvailable + mLibraryName + QStringLiteral(" has no ") + missing);
            return false;
        }
    }
    if (!mConnection) {
        CEC::libcec_configuration& config = mApi->configuration;
        mApi->clearConfiguration(&config);
        config.clientVersion = CEC::LIBCEC_VERSION_CURRENT;
        std::strncpy(config.strDeviceName, "Reelmont", sizeof config.strDeviceName - 1);
        config.deviceTypes.Clear();
        config.deviceTypes.Add(CEC::CEC_DEVICE_TYPE_RECORDING_DEVICE);
        // Opening the adapter must not switch the TV on or over to us by itself (a restart at
        // night would wake it): only Ask does.
        config.bActivateSource = 0;
        config.wakeDevices.Clear();
        config.powerOffDevices.Clear();
        mConnection = mApi->initialise(&config);
        if (!mConnection) {
            mGaveUp = true;
            emit Unavailable(notAvailable + QStringLiteral("libcec did not start"));
            return false;
        }
    }
    // Looked for again at each request: a USB adapter may be plugged in later.
    CEC::cec_adapter_descriptor adapters[MaxAdapters];
    const int8_t found =
        mApi->detectAdapters(Connection(mConnection), adapters, MaxAdapters, nullptr, 1);
    if (found <= 0) {
        emit Unavailable(notAvailable + QStringLiteral("no CEC adapter found"));
        return false;
    }
    if (!mApi->open(Connection(mConnection), adapters[0].strComName, OpenTimeoutMs)) {
        emit Unavailable(notAvailable + QStringLiteral("the CEC adapter ") +
                         QString::fromLocal8Bit(adapters[0].strComName) +
                         QStringLiteral(" did not open"));
        return false;
    }
    mOpen = true;
    return true;
}

void CecLink::Send() {
    if (!Open()) {
        emit Answered(mStandby, false, QString());
        return;
    }
    ++mAttempt;
    if (mStandby) {
        mApi->standby(Connection(mConnection), CEC::CECDEVICE_TV);
    } else {
        mApi->powerOn(Connection(mConnection), CEC::CECDEVICE_TV);
        // The default type is ours (a recording device): the TV switches to our input.
        mApi->setActiveSource(Connection(mConnection), CEC::CEC_DEVICE_TYPE_RESERVED);
    }
    mCheck->start();
}

void CecLink::Check() {
    const CEC::cec_power_status status =
        mApi->powerStatus(Connection(mConnection), CEC::CECDEVICE_TV);
    const bool reached = mStandby ? (status == CEC::CEC_POWER_STATUS_STANDBY ||
                                     status == CEC::CEC_POWER_STATUS_IN_TRANSITION_ON_TO_STANDBY)
                                  : (status == CEC::CEC_POWER_STATUS_ON &&
                                     mApi->isActiveSource(Connection(mConnection)));
    if (reached) {
        emit Answered(mStandby, true, QString());
        return;
    }
    if (mAttempt < Attempts) {
        Send();
        return;
    }
    // The adapter may have gone (unplugged): the next request opens it afresh.
    Close();
    emit Answered(
        mStandby, false,
        QStringLiteral("The TV did not report %1 after %2 tries over HDMI-CEC")
            .arg(mStandby ? QStringLiteral("standby") : QStringLiteral("being on with our input"))
            .arg(Attempts));
}

void CecLink::Close() {
    mCheck->stop();
    if (mOpen)
        mApi->close(Connection(mConnection));
    mOpen = false;
}
