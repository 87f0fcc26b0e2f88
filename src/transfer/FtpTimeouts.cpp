#include "FtpTimeouts.h"

#include "platform/util/ProgramSettings.h"

#include <algorithm>

namespace {
// A whole number in [low, high] from a setting; nothing when it is unset or not such a number.
bool settingInRange(const char* key, int low, int high, int* value) {
    bool ok = false;
    const int n = ProgramSettings::instance().value(QLatin1String(key)).trimmed().toInt(&ok);
    if (!ok || n < low || n > high)
        return false;
    *value = n;
    return true;
}
} // namespace

std::chrono::milliseconds FtpTimeouts::transferLimit(int64_t bytes) const {
    const int64_t rate = std::max<int64_t>(1, minimumRate);
    const int64_t atRate = std::max<int64_t>(0, bytes) / rate * 1000 + std::max<int64_t>(0, bytes) % rate * 1000 / rate;
    return stall + std::chrono::milliseconds(atRate);
}

FtpTimeouts FtpTimeouts::configured() {
    FtpTimeouts t;
    int n = 0;
    if (settingInRange("FtpStallSeconds", 1, 3600, &n))
        t.stall = std::chrono::seconds(n);
    if (settingInRange("FtpMinimumRate", 1, 1024 * 1024, &n))
        t.minimumRate = int64_t(n) * 1024;
    return t;
}
