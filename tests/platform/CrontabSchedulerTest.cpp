/*
 * Tests CrontabScheduler, which keeps one tagged entry per task name in the user's crontab,
 * together with the cron line helpers it relies on. Most tests point the scheduler at a fake
 * crontab script in a temporary folder; the script keeps the table in a file and logs each call,
 * so both the table and whether crontab ran can be checked directly. Other tests build lines with
 * scheduledRunLine and run them as cron would through startAsCron. They check that folder and port
 * values stay data, that a held lock stops a second run, and that isScheduledRunLine tells the
 * program's own lines from any other. Task file naming and the command runners are tested at the
 * end.
 */
#include "platform/scheduler/CrontabScheduler.h"
#include "platform/scheduler/CommandRun.h"
#include "platform/scheduler/ScheduledRunLine.h"

#include "CronLine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QString readAll(const QString& path) {
    QFile file(path);
    // Gives "<missing>" for a file that cannot be opened, so comparing it with any expected table
    // fails rather than matching an empty string.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
}

// A crontab that keeps the table in a file beside itself and logs every call.
constexpr const char* FakeCrontab = R"(#!/bin/sh
here=$(dirname "$0")
echo "$*" >> "$here/calls"
case "$1" in
  -l) [ -f "$here/table" ] || { echo "no crontab for tester" >&2; exit 1; }; cat "$here/table" ;;
  -) cat > "$here/table.new" && mv "$here/table.new" "$here/table" ;;
  *) echo "usage: crontab [-l | -]" >&2; exit 2 ;;
esac
)";

// A line as the program writes it for a task whose files are named after `stem`.
QString runLine(const QString& stem) {
    // A blank in the folder makes each built line carry paths that must stay single arguments.
    const QString folder = QStringLiteral("/opt/em tavelin/");
    // The fields follow ScheduledRun: program, task file and lock file, then an empty folder and
    // empty ports.
    return scheduledRunLine(
        {folder + QStringLiteral("EM_Tavelin"), folder + QStringLiteral("TAREA_") + stem + QStringLiteral(".txt"),
         folder + QStringLiteral("TAREA_") + stem + QStringLiteral(".lock"), QString(), QString(), QString()});
}

class CrontabSchedulerTest : public ::testing::Test {
protected:
    // Installs the fake crontab before each test; the table file itself starts absent unless a
    // test writes it.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(writeScript(crontab(), FakeCrontab));
    }
    QString crontab() const { return m_dir.filePath(QStringLiteral("crontab")); }
    QString table() const { return readAll(m_dir.filePath(QStringLiteral("table"))); }
    void setTable(const QString& text) const {
        QFile file(m_dir.filePath(QStringLiteral("table")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    // The fake appends each call to "calls", so the absence of that file shows crontab never ran.
    bool crontabWasRun() const { return QFile::exists(m_dir.filePath(QStringLiteral("calls"))); }

    QTemporaryDir m_dir;
};

TEST_F(CrontabSchedulerTest, EachNameKeepsOneEntryBesideTheUsersOwnLines) {
    // The user's lines are kept as written, minus the trailing empty line. Registering CATALOGO
    // again removes its old tagged pair and appends the new one after Otra tarea, so the latest
    // registration ends up last.
    setTable(QStringLiteral("MAILTO=ana@example.com\n# mine\n0 3 * * * /usr/bin/backup --all\n\n"));
    const CrontabScheduler scheduler(crontab());
    EXPECT_TRUE(scheduler.replaceEntry(QStringLiteral("CATALOGO"), runLine(QStringLiteral("one"))).ok());
    EXPECT_TRUE(scheduler.replaceEntry(QStringLiteral("Otra tarea"), runLine(QStringLiteral("two"))).ok());
    EXPECT_TRUE(scheduler.replaceEntry(QStringLiteral("CATALOGO"), runLine(QStringLiteral("three"))).ok());
    EXPECT_EQ(table(), QStringLiteral("MAILTO=ana@example.com\n# mine\n0 3 * * * /usr/bin/backup --all\n"
                                      "# EM_Tavelin tarea programada: Otra tarea\n") +
                           runLine(QStringLiteral("two")) +
                           QStringLiteral("\n# EM_Tavelin tarea programada: CATALOGO\n") +
                           runLine(QStringLiteral("three")) + u'\n');
}

TEST_F(CrontabSchedulerTest, ATagLeftAboveTheUsersOwnLineLosesOnlyTheTag) {
    // Entries whose line was removed or edited by hand leave their tag above whatever came next.
    const QString ours = runLine(QStringLiteral("CATALOGO"));
    // The same command under a weekday schedule, which the scheduler must still recognise as the
    // task's own.
    const QString retimed = QStringLiteral("30 6 * * 1-5") + ours.mid(ours.indexOf(u' '));
    setTable(QStringLiteral("# EM_Tavelin tarea programada: CATALOGO\n"
                            "0 3 * * * /usr/local/bin/nightly-backup\n"
                            "# EM_Tavelin tarea programada: CATALOGO\n"
                            "@reboot /opt/em\\ tavelin/EM_Tavelin --scheduled-task /opt/x.txt\n"
                            "# EM_Tavelin tarea programada: CATALOGO\n") +
             ours + QStringLiteral(" # mine now\n# EM_Tavelin tarea programada: CATALOGO\n") + retimed +
             QStringLiteral("\n# EM_Tavelin tarea programada: Otra\n") + runLine(QStringLiteral("Otra")) + u'\n');
    // Trace: each tag followed by a line that is not one of ours is dropped and the line is kept.
    // Ours with " # mine now" appended no longer counts as ours, so it stays without its tag. The
    // retimed line is removed along with its tag. Otra is left untouched, and the new CATALOGO
    // pair goes to the end.
    ASSERT_TRUE(CrontabScheduler(crontab()).replaceEntry(QStringLiteral("CATALOGO"), ours).ok());
    EXPECT_EQ(table(), QStringLiteral("0 3 * * * /usr/local/bin/nightly-backup\n"
                                      "@reboot /opt/em\\ tavelin/EM_Tavelin --scheduled-task /opt/x.txt\n") +
                           ours + QStringLiteral(" # mine now\n# EM_Tavelin tarea programada: Otra\n") +
                           runLine(QStringLiteral("Otra")) +
                           QStringLiteral("\n# EM_Tavelin tarea programada: CATALOGO\n") + ours + u'\n');
}

TEST_F(CrontabSchedulerTest, AUserWithoutATableGetsOne) {
    // The fake's -l exits 1 with "no crontab for tester", and this is taken as an empty table. The
    // exit 1 of the reading-refused case below is reported as ReadFailed instead.
    const CrontabScheduler::Result result =
        CrontabScheduler(crontab()).replaceEntry(QStringLiteral("CATALOGO"), runLine(QStringLiteral("run")));
    EXPECT_TRUE(result.ok()) << result.message.toStdString();
    EXPECT_EQ(table(),
              QStringLiteral("# EM_Tavelin tarea programada: CATALOGO\n") + runLine(QStringLiteral("run")) + u'\n');
}

TEST_F(CrontabSchedulerTest, AFailingCrontabIsReportedWithItsOwnWordsAndTheTableStays) {
    struct Case {
        const char* name;
        const char* script; // empty: no crontab program at all
        CrontabScheduler::Outcome outcome;
        const char* message;
    } cases[] = {
        {"reading refused", "#!/bin/sh\necho \"crontab: your UID isn't in the passwd file.\" >&2; exit 1\n",
         CrontabScheduler::Outcome::ReadFailed, "crontab: your UID isn't in the passwd file."},
        {"writing refused",
         "#!/bin/sh\n[ \"$1\" = -l ] && exit 0\ncat >/dev/null; echo \"errors in crontab file, can't install.\" >&2; "
         "exit 1\n",
         CrontabScheduler::Outcome::WriteFailed, "errors in crontab file, can't install."},
        {"silent failure", "#!/bin/sh\n[ \"$1\" = -l ] && exit 0\nexit 4\n", CrontabScheduler::Outcome::WriteFailed,
         "(codigo 4)"},
        {"no program", "", CrontabScheduler::Outcome::ReadFailed, "No se pudo ejecutar crontab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString program = m_dir.filePath(QStringLiteral("failing-") + QString::fromLatin1(c.name));
        // The no-program row writes no script, so the scheduler tries to start a path that does
        // not exist.
        if (*c.script) {
            ASSERT_TRUE(writeScript(program, c.script));
        }
        const CrontabScheduler::Result result =
            CrontabScheduler(program).replaceEntry(QStringLiteral("CATALOGO"), runLine(QStringLiteral("run")));
        EXPECT_EQ(result.outcome, c.outcome);
        // The message carries crontab's own stderr, or "(codigo N)" with the exit status when
        // crontab printed nothing, as in the exit 4 row.
        EXPECT_TRUE(result.message.contains(QString::fromLatin1(c.message))) << result.message.toStdString();
    }
}

TEST_F(CrontabSchedulerTest, ANameOrLineThatCannotStayOnOneLineIsRefusedBeforeCrontabRuns) {
    // Names that are empty or blank, or that hold a line feed, carriage return, tab or U+2028,
    // could break the tag comment across lines; each gets NameRefused.
    const CrontabScheduler scheduler(crontab());
    for (const QString& name : {QString(), QStringLiteral("  "), QStringLiteral("A\n* * * * * rm -rf ~"),
                                QStringLiteral("A\rB"), QStringLiteral("A\tB"), QStringLiteral("A\u2028B")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(scheduler.replaceEntry(name, runLine(QStringLiteral("run"))).outcome,
                  CrontabScheduler::Outcome::NameRefused);
    }
    // A line with a line feed would add a second cron entry, so it is refused.
    EXPECT_EQ(scheduler.replaceEntry(QStringLiteral("CATALOGO"), QStringLiteral("@reboot a\n* * * * * b")).outcome,
              CrontabScheduler::Outcome::LineRefused);
    // A line the next registration would not know for the task's own.
    EXPECT_EQ(scheduler.replaceEntry(QStringLiteral("CATALOGO"), QStringLiteral("@reboot /usr/bin/other")).outcome,
              CrontabScheduler::Outcome::LineRefused);
    // Every refusal above happens before the scheduler calls crontab at all.
    EXPECT_FALSE(crontabWasRun());
}

// taskFileStem keeps letters, digits, "_" and "-". Blanks, dots, slashes, "%" and non-ASCII
// letters become "%" plus the hex of their UTF-8 bytes, so "á" gives %C3%A1, "/" gives %2F and "%"
// itself gives %25. As a result no name can reach outside the folder.
TEST(TaskFileStem, EveryNameGetsAFileNameOfItsOwnInsideTheFolder) {
    struct Case {
        QString name;
        QString stem;
    } cases[] = {
        {QStringLiteral("CATALOGO"), QStringLiteral("CATALOGO")},
        {QStringLiteral("Mi tarea_2-b"), QStringLiteral("Mi%20tarea_2-b")},
        {QStringLiteral("../../etc/x"), QStringLiteral("%2E%2E%2F%2E%2E%2Fetc%2Fx")},
        {QStringLiteral("Catálogo 100%"), QStringLiteral("Cat%C3%A1logo%20100%25")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(taskFileStem(c.name), c.stem) << c.name.toStdString();
}

// The program the line starts, standing in for EM_Tavelin: it writes what it got, one item a line.
constexpr const char* RecordingProgram = R"(#!/bin/sh
out="$(dirname "$0")/got"
for a in "$@"; do printf '%s\n' "$a"; done > "$out"
printf 'QT=%s\nHOME=%s\nMYSQL=%s\nFTP=%s\nDISPLAY=%s\n' "$QT_QPA_PLATFORM" "$EM_TAVELIN_HOME" \
  "$EM_TAVELIN_MYSQL_PORT" "$EM_TAVELIN_FTP_PORT" "$DISPLAY" >> "$out"
)";

// Each row puts hostile text in the folder name and the two ports, and the built line is run as
// cron would run it. The recording program must get exactly the task option and task file as
// arguments, and the folder and ports as environment values.
TEST(ScheduledRunLine, RunsUnderCronWithEveryValueAsDataAndOnceAtATime) {
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    // The folder and the ports come from the program that registers the task, as it had them: values that try to
    // end the quoting, run a command, or end cron's command early ("%", which cron reads after a backslash too), and
    // backslashes that cron would read as escapes, are data as well.
    const QString pwned = base.filePath(QStringLiteral("pwned"));
    struct Case {
        const char* name;
        QString folder; // the program folder, in `base`
        QString mysqlPort;
        QString ftpPort;
    } cases[] = {
        {"quotes, commands and %", QStringLiteral("it's 100% a $HOME; b"),
         QStringLiteral("3307' ; touch '") + pwned + QStringLiteral("' ; '"),
         QStringLiteral("$(touch ") + pwned + QStringLiteral(") `touch ") + pwned + QStringLiteral("` 21% \\")},
        {"a backslash before %", QStringLiteral("a\\%b"), QStringLiteral("a\\\\%b"), QStringLiteral("%")},
        {"backslashes at the end", QStringLiteral("trailing\\"), QStringLiteral("\\"), QStringLiteral("\\%")},
        {"backslashes beside quotes and %", QStringLiteral("'\\%'\\"), QStringLiteral("\\'%"),
         QStringLiteral("%%\\%\\\\\\%")},
        {"two backslashes in a row", QStringLiteral("d\\\\%q%"), QStringLiteral("a\\\\b"), QStringLiteral("\\\\\\\\")},
    };
    QString firstLine; // the first row's, for the lock
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = base.filePath(c.folder);
        ASSERT_TRUE(QDir().mkpath(folder));
        // The folder also becomes EM_TAVELIN_HOME and the ports EM_TAVELIN_MYSQL_PORT and
        // EM_TAVELIN_FTP_PORT, which the recording program prints back.
        const ScheduledRun run{folder + QStringLiteral("/EM_Tavelin"),
                               folder + QStringLiteral("/TAREA_x.txt"),
                               folder + QStringLiteral("/TAREA_x.lock"),
                               folder,
                               c.mysqlPort,
                               c.ftpPort};
        ASSERT_TRUE(writeScript(run.executable, RecordingProgram));

        const QString line = scheduledRunLine(run);
        EXPECT_TRUE(line.startsWith(u"@reboot "));
        EXPECT_FALSE(line.contains(QStringLiteral("100% a"))) << "every % escaped for cron";
        EXPECT_TRUE(isScheduledRunLine(line)) << "the next registration would not replace it: " << line.toStdString();

        // The 20 second wait lets a hanging line fail the test instead of blocking it.
        std::unique_ptr<QProcess> cron(startAsCron(line, base.path()));
        ASSERT_TRUE(cron->waitForFinished(20000));
        EXPECT_EQ(cron->exitCode(), 0) << cron->readAllStandardError().toStdString() << line.toStdString();
        // Expected output: the option and the task file, one per line, then QT set to offscreen,
        // the folder as HOME, both ports unchanged and an empty DISPLAY.
        EXPECT_EQ(readAll(folder + QStringLiteral("/got")),
                  ScheduledTaskOption + u'\n' + run.taskFile + QStringLiteral("\nQT=offscreen\nHOME=") + folder +
                      QStringLiteral("\nMYSQL=") + c.mysqlPort + QStringLiteral("\nFTP=") + c.ftpPort +
                      QStringLiteral("\nDISPLAY=\n"))
            << line.toStdString();
        EXPECT_FALSE(QFile::exists(pwned)) << "a value ran as a command";
        // The line is kept for the lock check, which uses the first row's folder.
        if (firstLine.isEmpty())
            firstLine = line;
    }

    // While another run holds the lock, a second start ends at once with its own status. The test holds it
    // itself, so no helper process outlives the test.
    const QString folder = base.filePath(cases[0].folder);
    QFile::remove(folder + QStringLiteral("/got"));
    const QString lockFile = folder + QStringLiteral("/TAREA_x.lock");
    // The test takes an exclusive flock on the task's lock file; closing the descriptor at the end
    // releases it.
    const int held = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    std::unique_ptr<QProcess> second(startAsCron(firstLine, base.path()));
    ASSERT_TRUE(second->waitForFinished(10000));
    // The second start ends with LockHeldStatus before the recording program runs, as the missing
    // got file shows.
    EXPECT_EQ(second->exitCode(), LockHeldStatus);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/got")));
    ::close(held);
}

// isScheduledRunLine accepts a schedule in front of a command exactly as scheduledRunLine builds
// it; every other case here is rejected.
TEST(ScheduledRunLine, KnowsItsOwnLinesAndNoOther) {
    const ScheduledRun plain{QStringLiteral("/opt/em/EM_Tavelin"),
                             QStringLiteral("/opt/em/TAREA_A.txt"),
                             QStringLiteral("/opt/em/TAREA_A.lock"),
                             QString(),
                             QString(),
                             QString()};
    const ScheduledRun tricky{QStringLiteral("/home/it's 100%/EM_Tavelin"),
                              QStringLiteral("/home/it's 100%/T 'x'.txt"),
                              QStringLiteral("/home/it's 100%/T.lock"),
                              QStringLiteral("/home/it's 100%"),
                              QString(),
                              QString()};
    // Both ports are set, one of them holding a quote, so the line carries quoted environment
    // assignments.
    ScheduledRun tunnelled = plain;
    tunnelled.mysqlPort = QStringLiteral("13306");
    tunnelled.ftpPort = QStringLiteral("2'1");
    ScheduledRun ftpOnly = plain;
    ftpOnly.ftpPort = QStringLiteral("2121");
    const QString withPorts = scheduledRunLine(tunnelled);
    const QString line = scheduledRunLine(plain);
    // The command with the schedule cut off, so other schedules can be put in front of it.
    const QString command = line.mid(line.indexOf(u' '));
    struct Case {
        QString line;
        bool ours;
    } cases[] = {
        {line, true},
        {scheduledRunLine(tricky), true},
        {withPorts, true},
        {scheduledRunLine(ftpOnly), true},
        {QString(withPorts).replace(QStringLiteral("EM_TAVELIN_FTP_PORT"), QStringLiteral("OTHER_PORT")), false},
        {QString(withPorts).replace(QStringLiteral("='13306'"), QStringLiteral("=13306")), false},
        {QStringLiteral("0 2 * * *") + command, true},
        {QStringLiteral("@daily") + command, true},
        {QStringLiteral("0 3 * * * /usr/local/bin/nightly-backup"), false},
        {QStringLiteral("@reboot /opt/em/EM_Tavelin --scheduled-task /opt/em/TAREA_A.txt"), false},
        {line + QStringLiteral("; rm -rf ~"), false},
        {line + QStringLiteral(" x"), false},
        {QString(line).replace(QStringLiteral("-E 75"), QStringLiteral("-E 1")), false},
        {QStringLiteral("# ") + line, false},
        {QStringLiteral("* * *") + command, false},
        {QString(), false},
    };
    // Traces: a renamed variable, a port written without quotes, appended text, a commented-out
    // line, a changed "-E 75", a three-field schedule or an empty line each fail, while five-field
    // and @daily schedules pass.
    for (const Case& c : cases)
        EXPECT_EQ(isScheduledRunLine(c.line), c.ours) << c.line.toStdString();
}

// The sleep shows that EjecutarCmd waits for the command to end. Exit 3 gives false with error set
// to the stderr text minus its line end, and a program that cannot start gives a fixed message.
// runCommand writes the given bytes to the command's stdin and returns its stdout.
TEST(EjecutarCmd, WaitsForTheEndAndReportsWhatTheCommandSaid) {
    QString error;
    EXPECT_TRUE(
        EjecutarCmd(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 0.2; exit 0")}, error));
    EXPECT_FALSE(
        EjecutarCmd(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo nope >&2; exit 3")}, error));
    EXPECT_EQ(error, QStringLiteral("nope"));
    EXPECT_FALSE(EjecutarCmd(QStringLiteral("/nonexistent/program"), {}, error));
    EXPECT_EQ(error, QStringLiteral("Error al ejecutar el comando"));
    const CommandRun fed = runCommand(QStringLiteral("/bin/cat"), {}, QByteArray("fed on stdin"));
    EXPECT_TRUE(fed.ok());
    EXPECT_EQ(fed.standardOutput, QByteArray("fed on stdin"));
}

} // namespace
