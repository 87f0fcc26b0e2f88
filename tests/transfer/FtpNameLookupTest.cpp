#include "FtpTestSupport.h"
#include "SlowNameLookup.h"

#include "transfer/cFTP.h"

#include "platform/util/WorkGuard.h"

#include <QElapsedTimer>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

class FtpNameLookup : public FtpTest {};

// A name server that takes long (a broken one takes half a minute or more) holds neither the login's connect
// limit nor the person's "Cancelar", and the window's events keep running meanwhile.
TEST_F(FtpNameLookup, ASlowLookupHoldsNeitherTheConnectLimitNorTheStop) {
    SlowNameLookup lookup(30s);
    const struct Case {
        const char* name;
        FtpTimeouts timeouts;
        bool stop;
        int code;
    } cases[] = {
        {"the connect limit", {1000ms, 30000ms}, false, 12002},
        {"the person's stop", {15000ms, 30000ms}, true, 12017},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cFTP ftp;
        ftp.setTimeouts(c.timeouts);
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(20);
        if (c.stop)
            QTimer::singleShot(300, [] { WorkGuard::requestStop(); }); // the button, pressed a moment later
        QElapsedTimer clock;
        clock.start();
        const bool opened = ftp.OpenConnection(SlowNameLookup::host(), m_server.user, m_server.password,
                                               QString::number(m_server.port));
        const qint64 took = clock.elapsed();
        ticker.stop();
        WorkGuard::clearStop();
        ASSERT_FALSE(opened);
        EXPECT_EQ(ftp.lastErrorCode(), c.code) << ftp.GetLastErrorMessage().toStdString();
        // The lookup would take 30 s.
        ASSERT_LT(took, 8000) << ftp.GetLastErrorMessage().toStdString();
        EXPECT_GT(ticks, 5) << "the timer stood still during the lookup";
    }
    EXPECT_EQ(lookup.started(), 2) << "each lookup came to the slow name server";

    // A lookup that ends within the limit logs in as ever.
    lookup.setDelay(300ms);
    cFTP ftp;
    ftp.setTimeouts({5000ms, 30000ms});
    ASSERT_TRUE(
        ftp.OpenConnection(SlowNameLookup::host(), m_server.user, m_server.password, QString::number(m_server.port)))
        << ftp.GetLastErrorMessage().toStdString();
    EXPECT_TRUE(ftp.SetFTPDirectory(remote())) << ftp.GetLastErrorMessage().toStdString();
}

} // namespace
