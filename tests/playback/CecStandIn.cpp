// A stand-in for libcec with one adapter and a TV on it that ignores a given number of commands
// before it obeys, as field reports describe. Loaded by the program in place of libcec.so.6;
// the test steers it and reads what was called through the two functions at the end.

#include <libcec/cec.h>
#include <libcec/cecc.h>

#include <cstring>
#include <mutex>
#include <string>

namespace {

std::mutex gMutex;
std::string gCalls;
std::string gCallsCopy;
int gIgnore = 0;
CEC::cec_power_status gStatus = CEC::CEC_POWER_STATUS_ON;
bool gActiveSource = false;
char gConnection;

void Record(const std::string& call) {
    gCalls += call + ' ';
}

// The TV takes this command, or lets it pass.
bool Obeys() {
    if (gIgnore == 0)
        return true;
    --gIgnore;
    return false;
}

} // namespace

extern "C" {

libcec_connection_t libcec_initialise(CEC::libcec_configuration* configuration) {
    std::lock_guard lock(gMutex);
    // Opening must not switch the TV on or over by itself.
    Record(configuration->bActivateSource || !configuration->wakeDevices.IsEmpty()
               ? "initialise-waking"
               : "initialise");
    return reinterpret_cast<libcec_connection_t>(&gConnection);
}

void libcec_destroy(libcec_connection_t) {}

void libcec_clear_configuration(CEC::libcec_configuration* configuration) {
    configuration->Clear();
}

int8_t libcec_detect_adapters(libcec_connection_t, CEC::cec_adapter_descriptor* adapters,
                              uint8_t size, const char*, int) {
    if (size < 1)
        return 0;
    std::memset(&adapters[0], 0, sizeof adapters[0]);
    std::strcpy(adapters[0].strComName, "stand-in");
    return 1;
}

int libcec_open(libcec_connection_t, const char* port, uint32_t) {
    std::lock_guard lock(gMutex);
    Record(std::string("open:") + port);
    return 1;
}

void libcec_close(libcec_connection_t) {
    std::lock_guard lock(gMutex);
    Record("close");
}

int libcec_standby_devices(libcec_connection_t, CEC::cec_logical_address address) {
    std::lock_guard lock(gMutex);
    Record(address == CEC::CECDEVICE_TV ? "standby" : "standby-other");
    if (Obeys()) {
        gStatus = CEC::CEC_POWER_STATUS_STANDBY;
        gActiveSource = false;
    }
    return 1;
}

int libcec_power_on_devices(libcec_connection_t, CEC::cec_logical_address address) {
    std::lock_guard lock(gMutex);
    Record(address == CEC::CECDEVICE_TV ? "on" : "on-other");
    if (Obeys())
        gStatus = CEC::CEC_POWER_STATUS_ON;
    return 1;
}

int libcec_set_active_source(libcec_connection_t, CEC::cec_device_type) {
    std::lock_guard lock(gMutex);
    Record("source");
    gActiveSource = gStatus == CEC::CEC_POWER_STATUS_ON;
    return 1;
}

CEC::cec_power_status libcec_get_device_power_status(libcec_connection_t,
                                                     CEC::cec_logical_address) {
    std::lock_guard lock(gMutex);
    Record("status");
    return gStatus;
}

int libcec_is_libcec_active_source(libcec_connection_t) {
    std::lock_guard lock(gMutex);
    return gActiveSource;
}

// The test's side: the TV's state and how many commands it lets pass; what was called since.
void cec_standin_reset(int ignore, int on) {
    std::lock_guard lock(gMutex);
    gIgnore = ignore;
    gStatus = on ? CEC::CEC_POWER_STATUS_ON : CEC::CEC_POWER_STATUS_STANDBY;
    gActiveSource = false;
    gCalls.clear();
}

const char* cec_standin_calls() {
    std::lock_guard lock(gMutex);
    gCallsCopy = gCalls;
    return gCallsCopy.c_str();
}
}
