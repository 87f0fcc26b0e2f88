#include "FtpTestSupport.h"
#include "SlowNameLookup.h"

#include "transfer/SWFTPc.h"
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

// The jobs of a run reach one server again and again (the logo, the thumbnails, each category's image), each with a
// second connection for its renames: the server's name is looked up once in the run, not once a job.
TEST_F(FtpNameLookup, AServersNameIsLookedUpOnceARun) {
    SlowNameLookup lookup(300ms);
    OwnFtpServer own;
    writeFile(path("pics/1.bmp"), patternBytes(2000, 1));
    writeFile(path("pics/2.bmp"), patternBytes(2000, 2));
    FtpJob job;
    job.download = QStringLiteral("NO");
    job.server = SlowNameLookup::host();
    job.user = own.server().user;
    job.password = own.server().password;
    job.port = QString::number(own.server().port);
    job.archivo = QStringLiteral("ComandosI.txt");
    job.files = QStringList{"1.bmp", "2.bmp"};
    job.dirDestino = path("pics/");
    {
        const FtpRunMemory run;
        for (const char* folder : {"/logos", "/img", "/rubros"}) {
            job.dirWeb = QString::fromLatin1(folder);
            const FtpJobResult r = EjecutarTrabajoFTP(job);
            EXPECT_TRUE(r.ok()) << r.errors.join(u'\n').toStdString();
        }
    }
    EXPECT_EQ(own.logins(), 6);
    EXPECT_EQ(lookup.started(), 1);
    const FtpRunMemory next;
    EXPECT_TRUE(EjecutarTrabajoFTP(job).ok());
    EXPECT_EQ(lookup.started(), 2) << "a later run looks again";
}

} // namespace
