#include "FtpTimeouts.h"

#include "platform/util/ProgramSettings.h"

FtpTimeouts FtpTimeouts::configured() {
    FtpTimeouts t;
    bool ok = false;
    const int seconds = ProgramSettings::instance().value(QStringLiteral("FtpStallSeconds")).trimmed().toInt(&ok);
    if (ok && seconds >= 1 && seconds <= 3600)
        t.stall = std::chrono::seconds(seconds);
    return t;
}
