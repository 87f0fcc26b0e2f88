// A scheduled start whose task file cannot be used, run the way cron runs it: "sh -c" with cron's small
// environment and no display.
#include "CronLine.h"
#include "SampleErp.h"
#include "TestSupport.h"

#include "core/Globals.h"
#include "db/DB_Dll.h"
#include "db/SessionVariables.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "publication/ScheduledTaskRegistration.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <memory>
#include <sys/stat.h>

namespace {

// Each test gets a sample ERP database with five articles whose program folder is the test's own
// folder, an empty tmp folder and a crontab-dir folder holding the script written here, which the
// registration is later pointed at as its crontab program.
class ScheduledRunTest : public PromptTest {
protected:
    void SetUp() override {
        PromptTest::SetUp();
        SampleErp::Options o;
        o.articles = 5;
        o.programFolder = folder();
        SampleErp::create(path("erp/DEMO.sqlite"), o);
        QDir().mkpath(path("tmp"));
        QDir().mkpath(path("crontab-dir"));
        ASSERT_TRUE(writeScript(path("crontab-dir/crontab"), FakeCrontabScript));
    }

    /// Registers the task as "Aceptar" does in a program logged on as the sample's administrator.
    QString registerTask(const QString& catalogo) {
        // These globals stand in for a logged-on session: the server is the erp folder behind the
        // "sqlite:" prefix, the database is DEMO, and the user and password are the sample
        // administrator's.
        gDB().gServidor = QStringLiteral("sqlite:") + path("erp");
        gDB().gDBName = QStringLiteral("DEMO");
        gUsuarioSistema = QString::fromLatin1(SampleAdministrator.name);
        gClaveSistema = QString::fromLatin1(SampleAdministrator.password);
        ScheduledTaskRequest request;
        request.nombre = QStringLiteral("CATALOGO");
        request.parametros = catalogo;
        request.executable = QStringLiteral(EM_TAVELIN_EXECUTABLE);
        request.crontab = path("crontab-dir/crontab");
        const ScheduledTaskOutcome outcome = registrarTareaProgramada(request);
        EXPECT_TRUE(outcome.ok) << outcome.message.toStdString();
        // After registration the table file in crontab-dir is read and its last non-empty line is
        // taken as the registered cron line; an empty table gives an empty string, and the EXPECT
        // above records a failed registration without ending the test.
        const QStringList lines = readAll(path("crontab-dir/table")).split(u'\n', Qt::SkipEmptyParts);
        return lines.isEmpty() ? QString() : lines.last();
    }

    /// Starts the line as cron would; the test's own temporary folder takes the error log.
    std::unique_ptr<QProcess> startLine(const QString& line) {
        // TMPDIR is the test's tmp folder, which is where the tests then look for KXERR.LOG.
        return std::unique_ptr<QProcess>(startAsCron(line, folder(), {QStringLiteral("TMPDIR=") + path("tmp")}));
    }
    // A run still going after 90 seconds is killed and reported as a failure; that case and a
    // crash both give -1, so neither can match an expected exit code.
    static int finish(QProcess& p) {
        if (!p.waitForFinished(90000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "the scheduled run did not end within 90 s: it waits for something";
            return -1;
        }
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    // A fresh connection reads the Usuario column of Control_Acceso; an empty list means the run
    // recorded no access.
    QStringList accessRows() {
        Connection cn;
        cn.open(QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite:%1;Database=DEMO;").arg(path("erp")));
        QStringList rows;
        for (Recordset rs = cn.execute(QStringLiteral("SELECT Usuario FROM Control_Acceso")); !rs.eof(); rs.moveNext())
            rows << rs.value(QStringLiteral("Usuario")).toString();
        return rows;
    }
};

TEST_F(ScheduledRunTest, ATaskFileOthersCanReadIsRefusedAndNothingRuns) {
    const QString line = registerTask(QStringLiteral("1"));
    // The task file is made readable by group and others after registration, so the run must end
    // with code 2, give the refusal both on standard error and in KXERR.LOG, and record no access
    // row.
    ASSERT_EQ(chmod(QFile::encodeName(scheduledTaskFile("CATALOGO")).constData(), 0644), 0);
    std::unique_ptr<QProcess> run = startLine(line);
    EXPECT_EQ(finish(*run), 2);
    const QString said = QString::fromUtf8(run->readAllStandardError());
    EXPECT_TRUE(said.contains(QStringLiteral("puede ser leido por otros usuarios"))) << said.toStdString();
    EXPECT_TRUE(readAll(path("tmp/KXERR.LOG")).contains(QStringLiteral("puede ser leido por otros usuarios")));
    EXPECT_TRUE(accessRows().isEmpty());
}

} // namespace
