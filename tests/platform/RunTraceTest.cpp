// The timing trace that scripts/bench.sh reads: its lines, and a step left by an exception still ends.
#include "platform/util/RunTrace.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

TEST(RunTraceTest, WritesOneLinePerBoundaryEvenWhenAStepThrows) {
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/trace.tsv");
    // The variable is read at the first mark of the process; nothing else in this executable marks.
    EnvGuard trace(runtrace::Variable, QFile::encodeName(file));
    ASSERT_TRUE(runtrace::enabled());

    runtrace::mark("start");
    try {
        const runtrace::Span span("web rows");
        runtrace::mark(nullptr); // writes nothing
        throw std::runtime_error("left");
    } catch (const std::runtime_error&) {
    }

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_EQ(lines.size(), 4) << "three lines and the empty text after the last line break";
    EXPECT_TRUE(lines[3].isEmpty());
    const char* events[] = {"start", "begin web rows", "end web rows"};
    double last = 0;
    for (int i = 0; i < 3; ++i) {
        const QList<QByteArray> fields = lines[i].split('\t');
        ASSERT_EQ(fields.size(), 4) << lines[i].constData();
        bool ok = false;
        const double when = fields[0].toDouble(&ok);
        EXPECT_TRUE(ok && when >= last) << lines[i].constData();
        last = when;
        EXPECT_EQ(fields[1].toInt(), int(getpid()));
        EXPECT_GT(fields[2].toLong(), 0) << "peak resident size";
        EXPECT_EQ(fields[3], QByteArray(events[i]));
    }
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}
