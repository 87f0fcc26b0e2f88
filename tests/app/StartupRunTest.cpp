// The real executable, unattended, on a generated ERP: how a start ends, and that it never waits.
#include "SampleErp.h"
#include "TestSupport.h"

#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

class StartupRunTest : public PromptTest {
protected:
    void SetUp() override {
        PromptTest::SetUp();
        SampleErp::Options o;
        o.articles = 5;
        o.programFolder = home();
        SampleErp::create(path("erp/DEMO.sqlite"), o);
        QDir().mkpath(path("tmp"));
    }

    QString home() const { return path("home"); }
    QString server() const { return QStringLiteral("sqlite:") + path("erp"); }

    struct Run {
        int exitCode = -1;
        QString standardError;
    };
    /// Runs the program with the suite's command line, split as a shell splits it.
    Run run(const QString& commandLine) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("EM_TAVELIN_HOME"), home());
        env.insert(QStringLiteral("TMPDIR"), path("tmp"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(EM_TAVELIN_EXECUTABLE), QProcess::splitCommand(commandLine));
        Run r;
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "the program did not end within a minute: it waits for something";
            return r;
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.standardError = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    QString line(const QString& user, const QString& password) const {
        return QStringLiteral("@server=%1; @dbname=DEMO; @usuario=%2; @Password=%3; @ParametroAdicional=1|AUTOMATICO; "
                              "orvo@")
            .arg(server(), user, password);
    }
    QStringList accessRows() {
        Connection cn;
        cn.open(QStringLiteral("PROVIDER=SQLOLEDB;Server=%1;Database=DEMO;").arg(server()));
        QStringList rows;
        for (Recordset rs = cn.execute(QStringLiteral("SELECT Usuario, Formulario, Tarea FROM Control_Acceso"));
             !rs.eof(); rs.moveNext())
            rows << rs.value(QStringLiteral("Usuario")).toString() + u'|' +
                        rs.value(QStringLiteral("Formulario")).toString() + u'|' +
                        rs.value(QStringLiteral("Tarea")).toString();
        return rows;
    }
    QString errorLog() const { return readAll(path("tmp/KXERR.LOG")); }
};

TEST_F(StartupRunTest, AGoodStartRecordsTheAccessAndEndsBeforeTheMissingWindow) {
    const Run r =
        run(line(QString::fromLatin1(SampleAdministrator.name), QString::fromLatin1(SampleAdministrator.password)));
    EXPECT_EQ(r.exitCode, 3) << r.standardError.toStdString();
    EXPECT_TRUE(r.standardError.contains(QStringLiteral("no esta construida")));
    EXPECT_TRUE(errorLog().contains(QStringLiteral("no esta construida")));
    EXPECT_EQ(accessRows(), QStringList{QStringLiteral("SUPERVISOR|EM_TAVELIN|PUBLICAR CATALOGO WEB")});
    EXPECT_EQ(QFileInfo(home() + QStringLiteral("/consultas.klb")).size(), 13222);
}

TEST_F(StartupRunTest, AWrongPasswordEndsWithItsReasonAndNoAccess) {
    const Run r = run(line(QString::fromLatin1(SamplePlainUser.name), QStringLiteral("equivocada")));
    EXPECT_EQ(r.exitCode, 2) << r.standardError.toStdString();
    const QString log = errorLog();
    EXPECT_TRUE(log.contains(QStringLiteral("El usuario o clave en la base de datos es incorrecto!")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("El usuario VENDEDOR no pudo ingresar"))) << log.toStdString();
    EXPECT_TRUE(r.standardError.contains(QStringLiteral("nadie puede escribir otro")));
    EXPECT_FALSE(log.contains(QStringLiteral("equivocada"))) << "the password reached the log";
    EXPECT_TRUE(accessRows().isEmpty());
}

} // namespace
