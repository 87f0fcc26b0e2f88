// The stand-in servers a test starts end with it, however it ends.
#include "FtpFixture.h"
#include "HttpFake.h"
#include "TestDeadline.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Gone, or ended and waiting only to be reaped.
bool ended(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && line.mid(close + 2, 1) == "Z";
}

// A test that hits its deadline ends its process at once, without running a destructor: the FTP server and the HTTP
// fake it started end too, so nothing keeps the test's output open after it.
TEST(StandIns, EndWithATestThatHitsItsDeadline) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The dying test runs this body again in a process of its own, which finds the file's name in its environment.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    if (qEnvironmentVariableIsEmpty("EM_TAVELIN_STAND_IN_PIDS"))
        qputenv("EM_TAVELIN_STAND_IN_PIDS", QFile::encodeName(dir.filePath(QStringLiteral("pids"))));
    const QString pids = qEnvironmentVariable("EM_TAVELIN_STAND_IN_PIDS");
    EXPECT_EXIT(
        {
            OwnFtpServer ftp;
            HttpFake http;
            QFile out(pids);
            if (ftp.processId() > 0 && http.processId() > 0 && out.open(QIODevice::WriteOnly))
                out.write(QByteArray::number(ftp.processId()) + ' ' + QByteArray::number(http.processId()));
            out.close();
            const TestDeadline deadline(std::chrono::milliseconds(100));
            std::this_thread::sleep_for(std::chrono::seconds(30));
            std::exit(0);
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), "deadline");
    QFile in(pids);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << "the stand-ins did not start";
    const QList<QByteArray> started = in.readAll().split(' ');
    ASSERT_EQ(started.size(), 2);
    for (const QByteArray& text : started) {
        const qint64 pid = text.toLongLong();
        QElapsedTimer waited;
        waited.start();
        while (!ended(pid) && waited.elapsed() < 10000)
            QThread::msleep(20);
        EXPECT_TRUE(ended(pid)) << "stand-in " << pid << " outlived its test";
        if (!ended(pid))
            ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
    qunsetenv("EM_TAVELIN_STAND_IN_PIDS");
}

} // namespace
