// Start-up as the publication window runs it, on a copy of the sample ERP.
#include "SqliteFixture.h"
#include "StartupFixture.h"
#include "core/ActualizaBarraEstado.h"

#include "core/BusyBannerWindow.h"
#include "core/ProcessEnd.h"
#include "core/VerificaConexion.h"
#include "platform/korvex/ClsEquipo.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/RunMode.h"
#include "platform/util/TextRules.h"

#include <QFileInfo>

namespace {

/// The banner's window as start-up drives it.
class RecordingBanner : public BusyBannerWindow {
public:
    // Owned by the fixture, so it outlives every banner the factory builds. lines gathers each
    // setLine text in call order, and the counters count showings and unloads.
    struct State {
        QStringList lines;
        int shown = 0;
        int unloaded = 0;
    };
    // Keeps a raw pointer, so the State must outlive the banner. The fixture's m_banner does.
    explicit RecordingBanner(State* s) : m_s(s) {}
    void setTitle(const QString&) override {}
    // The line index is ignored, so tests see only the order in which texts were set.
    void setLine(int, const QString& text) override { m_s->lines << text; }
    void setCancelVisible(bool) override {}
    void showStopRequested() override {}
    void startAnimation() override {}
    void stopAnimation() override {}
    void showWindow() override { ++m_s->shown; }
    void refreshWindow() override {}
    void setAlwaysOnTop(bool) override {}
    void unloadWindow() override { ++m_s->unloaded; }

private:
    State* m_s;
};

/// A lookup object whose first setting fails with the given error number.
class FailingLookup : public LookupService {
public:
    // Only setConnString fails, by throwing a RuntimeError with the given number. The other
    // setters store their values, so later start-up steps can still be seen.
    explicit FailingLookup(int32_t number) : m_number(number) {}
    QString connString() const override { return {}; }
    // The number decides how start-up treats the failure: 13 ends it, 5 is passed over.
    void setConnString(const QString&) override { throw RuntimeError(m_number, QStringLiteral("fallo de prueba")); }
    bool usarMascarasConsultas() const override { return m_masks; }
    void setUsarMascarasConsultas(bool on) override { m_masks = on; }
    QString rutaMascaraConsultas() const override { return m_path; }
    void setRutaMascaraConsultas(const QString& path) override { m_path = path; }

private:
    int32_t m_number;
    bool m_masks = false;
    QString m_path;
};

class VerificaConexionTest : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        // Every banner start-up creates writes into m_banner, so one State collects all of a
        // test's banners.
        BusyBannerWindow::seam().setFactory([this] { return std::make_unique<RecordingBanner>(&m_banner); });
    }

    QString line(const QString& user, const QString& password, const QString& database = QStringLiteral("DEMO")) {
        // Builds a start-up line of "@key=value;" pairs plus an "orvo@" item. The
        // ParametroAdicional "7|" and Caja "2" come back as gParametroAdicional and gCaja.
        return QStringLiteral("@server=%1; @dbname=%2; @usuario=%3; @Password=%4; @ParametroAdicional=7|; orvo@ ; "
                              "@Caja=2;")
            .arg(server(), database, user, password);
    }
    // Runs start-up with ultimoValor false and no connection text, so everything comes from the
    // line or the dialog.
    void start(const QString& commandLine) { VerificaConexion(false, commandLine, QString(), 3); }
    /// Start-up that must end the program: its exit status.
    int startRefused(const QString& commandLine, bool ultimoValor = false) {
        try {
            VerificaConexion(ultimoValor, commandLine, QString(), 3);
        } catch (const TerminateCalled& t) {
            return t.exitCode;
        }
        ADD_FAILURE() << "start-up went on";
        return 0;
    }
    // Counts Control_Acceso rows; each accepted start adds one.
    int accessRows(const QString& where = QString()) { return count(QStringLiteral("Control_Acceso"), where); }
    QString lookupFile() const { return path(QStringLiteral("consultas.klb")); }
    /// Runs SQL on the statistics database beside the ERP.
    void statistics(const QString& sql) {
        Connection kx;
        // The statistics database is KX_ESTADISTICAS on the same server as the ERP.
        kx.open(QStringLiteral("PROVIDER=SQLOLEDB;Server=%1;Database=KX_ESTADISTICAS;").arg(server()));
        kx.execute(sql);
    }

    RecordingBanner::State m_banner;
};

TEST_F(VerificaConexionTest, AGoodUserStartsAndLeavesTheSessionReady) {
    // The supervisor's password typed in upper case is accepted, since the check ignores case.
    start(line(QStringLiteral("supervisor"), SupervisorPassword.toUpper()));

    DB_Dll& db = gDB();
    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_EQ(db.gServidor, server());
    EXPECT_EQ(db.gDBName, QStringLiteral("DEMO"));
    // The SQL login is the settings' (by default the database), never the application user.
    EXPECT_EQ(db.gUsuario, QStringLiteral("DEMO"));
    EXPECT_EQ(db.gUserPassWord, QStringLiteral("DEMO"));
    EXPECT_EQ(gUsuarioSistema, QStringLiteral("supervisor"));
    EXPECT_TRUE(db.gEsAdmin);
    EXPECT_TRUE(gUserIsAdministrator);
    EXPECT_EQ(gParametroAdicional, QStringLiteral("7|"));
    EXPECT_EQ(gCaja, QStringLiteral("2"));
    EXPECT_TRUE(gDBEstadisticas().gOpenFlag);
    // With no TimeOut row, start-up uses 45 and gives the same value to the ERP connection's
    // command timeout.
    EXPECT_EQ(gTimeOut, 45);
    EXPECT_EQ(db.gCnn().commandTimeout(), 45);
    EXPECT_EQ(db.gCnn().isolationLevel(), 256);
    EXPECT_EQ(gHelpFilePath, folder() + QStringLiteral("/htmlhelp/zentrio.chm"));
    const QString section =
        vb::upper(ClsEquipo::instance().NombreEquipo()) + u'|' + vb::upper(ClsEquipo::instance().NombreUsuarioSesion());
    // The section is machine and session user, upper-cased, joined by '|' and cut to 50
    // characters.
    EXPECT_EQ(gSeccionIni, section.left(50));
    EXPECT_EQ(gFlatToolbars, 1.0);

    LookupService& lookup = LookupService::instance();
    EXPECT_EQ(lookup.connString(), db.gConnString);
    EXPECT_TRUE(lookup.usarMascarasConsultas());
    EXPECT_EQ(lookup.rutaMascaraConsultas(), lookupFile());
    // With no lookup file present, start-up writes one at consultas.klb. The expected size pins
    // its exact content.
    EXPECT_EQ(QFileInfo(lookupFile()).size(), 13222);

    // No task of the sample serves these tests: the database's own login records the program as its task.
    EXPECT_EQ(
        accessRows(
            QStringLiteral("WHERE Usuario = 'SUPERVISOR' AND Tarea = '%1'").arg(paths::executableName().toUpper())),
        1);
    EXPECT_EQ(accessRows(), 1);
    // The banner's first three lines are the start message, the executable name and the wait
    // notice. Start-up must unload it exactly once.
    EXPECT_EQ(m_banner.lines.mid(0, 3), QStringList({QStringLiteral("Iniciando Aplicacion"), paths::executableName(),
                                                     QStringLiteral("Espere por favor")}));
    EXPECT_EQ(m_banner.unloaded, 1) << "the banner stayed open";
    EXPECT_TRUE(prompts().records().empty());
    EXPECT_TRUE(dialog().shown.empty());
}

TEST_F(VerificaConexionTest, APlainUsersStatusBarNamesTheCashBoxThroughTheUsersView) {
    // The panels of a status bar, by key.
    class Panels : public StatusPanels {
    public:
        int width() const override { return 800; }
        int count() const override { return 7; }
        // Any non-empty key counts as a present panel, so ActualizaBarraEstado may write whichever
        // panel it needs.
        bool has(const QString& key) const override { return !key.isEmpty(); }
        QString text(const QString& key) const override { return texts.value(key); }
        void setText(const QString& key, const QString& text) override { texts[key] = text; }
        void setToolTip(const QString&, const QString&) override {}
        void setWidth(int, int) override {}
        QHash<QString, QString> texts;
    } bar;
    start(line(Vendedor, VendedorPassword).replace(QStringLiteral("@Caja=2;"), QStringLiteral("@Caja=1;")));
    ASSERT_FALSE(gDB().gEsAdmin);
    ActualizaBarraEstado(bar, QString());
    // A non-administrator started with Caja=1 sees "1 Caja 1": the box number followed by the name
    // read through the users' view.
    EXPECT_EQ(bar.text(QStringLiteral("CAJA")), QStringLiteral("1 Caja 1"));
}

// Typing the SQL password as a user's password vouches for that user, and gClaveSistema then holds
// the user's real password. Once ErpSqlClave changes, the database name no longer works as either
// password.
TEST_F(VerificaConexionTest, ThePasswordMarkerAndTheDatabasesOwnLoginNeedTheSqlPassword) {
    const struct Case {
        const char* name;
        QString sqlPassword; ///< the setting; empty: the default (the database name)
        QString user;
        QString password;
        bool starts;
        QString checkedPassword; ///< gClaveSistema after a start
    } cases[] = {
        {"a user vouched for by the SQL password", {}, Vendedor, QStringLiteral("demo"), true, VendedorPassword},
        {"the database with the SQL password",
         {},
         QStringLiteral("DEMO"),
         QStringLiteral("DEMO"),
         true,
         QStringLiteral("DEMO")},
        {"the database with another password", {}, QStringLiteral("DEMO"), QStringLiteral("otra"), false, {}},
        {"the database name as a user's password, SQL password changed",
         QStringLiteral("s3creta"),
         Vendedor,
         QStringLiteral("DEMO"),
         false,
         {}},
        {"the database with the changed SQL password", QStringLiteral("s3creta"), QStringLiteral("demo"),
         QStringLiteral("S3CRETA"), true, QStringLiteral("S3CRETA")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The session and access rows are cleared so each case counts only its own start.
        resetSession();
        erp(QStringLiteral("DELETE FROM Control_Acceso"));
        ProgramSettings::instance().setValue(QStringLiteral("ErpSqlClave"),
                                             c.sqlPassword.isEmpty() ? QStringLiteral("DEMO") : c.sqlPassword);
        if (c.starts) {
            start(line(c.user, c.password));
            EXPECT_EQ(gClaveSistema, c.checkedPassword);
            EXPECT_EQ(accessRows(), 1);
        } else {
            // A refused case OKs the wrong-credentials box and then cancels the dialog.
            prompts().answer(mb::Ok);
            dialog().answers.push_back(std::nullopt);
            EXPECT_EQ(startRefused(line(c.user, c.password)), static_cast<int>(ExitStatus::StartupFailed));
            EXPECT_EQ(accessRows(), 0);
        }
    }
}

TEST_F(VerificaConexionTest, TheScheduledTasksLineLogsInAsTheDatabase) {
    runmode::set(RunMode::Unattended);
    // Blanks around items and missing blanks after ';' are both accepted. With no @Caja, gCaja
    // defaults to "1".
    start(QStringLiteral(" @server=%1; @dbname=DEMO;@usuario=DEMO; @Password=DEMO; @ParametroAdicional=12|AUTOMATICO; "
                         "orvo@  ")
              .arg(server()));
    EXPECT_EQ(gUsuarioSistema, QStringLiteral("DEMO"));
    EXPECT_EQ(gParametroAdicional, QStringLiteral("12|AUTOMATICO"));
    EXPECT_EQ(gCaja, QStringLiteral("1"));
    // With no task granted, the database's own login records the program as its task.
    EXPECT_EQ(
        accessRows(QStringLiteral("WHERE Usuario = 'DEMO' AND Tarea = '%1'").arg(paths::executableName().toUpper())),
        1);
}

// Unattended with no @server, start-up ends without showing the dialog and logs that nobody can
// type the missing values.
TEST_F(VerificaConexionTest, AnUnattendedRunWithoutAServerEndsInsteadOfAsking) {
    runmode::set(RunMode::Unattended);
    EXPECT_EQ(
        startRefused(QStringLiteral("@dbname=DEMO; @usuario=DEMO; @Password=DEMO; @ParametroAdicional=1|AUTOMATICO;")),
        static_cast<int>(ExitStatus::StartupFailed));
    EXPECT_TRUE(dialog().shown.empty());
    EXPECT_TRUE(errorLog().contains(QStringLiteral("nadie puede escribirlos"))) << errorLog().toStdString();
}

TEST_F(VerificaConexionTest, WithNoLineTheDialogAsksForTheConnectionFirst) {
    dialog().answers.push_back(AccessDialog::Values{QStringLiteral("DEMO"), server(), Vendedor, VendedorPassword, 0});
    start(QString());
    ASSERT_EQ(dialog().shown.size(), 1u);
    // With no line at all, the dialog opens with empty server, database and user fields, and the
    // answer it returns drives the start.
    EXPECT_TRUE(dialog().shown[0].TxtServidor.isEmpty());
    EXPECT_TRUE(dialog().shown[0].TxtDbName.isEmpty());
    EXPECT_TRUE(dialog().shown[0].TxtUserId.isEmpty());
    EXPECT_EQ(gCaja, QStringLiteral("1"));
    EXPECT_EQ(gDB().gDBName, QStringLiteral("DEMO"));
    EXPECT_EQ(gUsuarioSistema, Vendedor);
    EXPECT_EQ(accessRows(), 1);

    // Given no line of its own, start-up reads the process's.
    resetSession();
    gProcessCommandLine = line(Vendedor, VendedorPassword);
    start(QString());
    // The count stays at one: the process's command line supplied everything, so the dialog was
    // not shown again.
    EXPECT_EQ(dialog().shown.size(), 1u);
    EXPECT_EQ(gParametroAdicional, QStringLiteral("7|"));
}

TEST_F(VerificaConexionTest, AnAdministratorWithAWrongPasswordIsNoAdministrator) {
    prompts().answer(mb::Ok);
    dialog().answers.push_back(std::nullopt);
    // A wrong supervisor password followed by a cancel leaves neither admin flag set and writes no
    // access row.
    EXPECT_EQ(startRefused(line(Supervisor, QStringLiteral("mal"))), static_cast<int>(ExitStatus::StartupFailed));
    EXPECT_FALSE(gDB().gEsAdmin);
    EXPECT_FALSE(gUserIsAdministrator);
    EXPECT_EQ(accessRows(), 0);
    EXPECT_TRUE(errorLog().contains(QStringLiteral("Se cancelo el ingreso")));
}

TEST_F(VerificaConexionTest, ADialogNamingAnotherDatabaseReconnectsThere) {
    // A second database file gives the dialog somewhere else to point.
    ASSERT_TRUE(
        QFile::copy(erpFolder() + QStringLiteral("/DEMO.sqlite"), erpFolder() + QStringLiteral("/SUCURSAL.sqlite")));
    prompts().answer(mb::Ok);
    dialog().answers.push_back(
        AccessDialog::Values{QStringLiteral("SUCURSAL"), server(), Vendedor, VendedorPassword, 0});
    // The wrong password leads to the dialog, which names SUCURSAL. Start-up reconnects there, and
    // the SQL login follows the new database name. The access row lands in SUCURSAL, not DEMO.
    start(line(Vendedor, QStringLiteral("mal")));
    EXPECT_EQ(gDB().gDBName, QStringLiteral("SUCURSAL"));
    EXPECT_EQ(gDB().gUsuario, QStringLiteral("SUCURSAL"));
    EXPECT_EQ(accessRows(), 0);
    Connection other;
    other.open(QStringLiteral("PROVIDER=SQLOLEDB;Server=%1;Database=SUCURSAL;").arg(server()));
    EXPECT_EQ(
        other.execute(QStringLiteral("SELECT COUNT(*) AS n FROM Control_Acceso")).value(QStringLiteral("n")).toInt32(),
        1);
}

// The cases run in order: the first moves the statistics file away, the second brings it back. No
// database and a negative value both leave the default 45.
TEST_F(VerificaConexionTest, TheStatisticsDatabaseGivesTheCommandTimeOut) {
    const struct Case {
        const char* name;
        QString stored; ///< "TimeOut" in the statistics database; empty: no statistics database at all
        int16_t timeOut;
    } cases[] = {
        {"no statistics database", {}, 45},
        {"thirty seconds", QStringLiteral("30"), 30},
        {"below zero", QStringLiteral("-5"), 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetSession();
        if (c.stored.isEmpty()) {
            ASSERT_TRUE(QFile::rename(erpFolder() + QStringLiteral("/KX_ESTADISTICAS.sqlite"), path("kx.sqlite")));
        } else {
            // Not asserted: only the pass after the first finds kx.sqlite to move back, and later
            // passes find it already in place.
            QFile::rename(path("kx.sqlite"), erpFolder() + QStringLiteral("/KX_ESTADISTICAS.sqlite"));
            statistics(QStringLiteral("DELETE FROM TA_CONFIGURACION"));
            statistics(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('BaseDeDatos', "
                                      "'TimeOut', '%1')")
                           .arg(c.stored));
        }
        start(line(Vendedor, VendedorPassword));
        EXPECT_EQ(gDBEstadisticas().gOpenFlag, !c.stored.isEmpty());
        EXPECT_EQ(gTimeOut, c.timeOut);
        EXPECT_EQ(gDB().gCnn().commandTimeout(), c.timeOut);
    }
}

// An existing file named CONSULTAS.KLB is found despite the case difference. Two starts leave its
// bytes unchanged and create no consultas.klb, while each start still adds an access row.
TEST_F(VerificaConexionTest, AnExistingLookupFileIsKept) {
    // Found whatever its letter case, and neither written again now nor by a second start on the open
    // connection.
    const QByteArray own = QByteArray(1200, 'x') + "\r\n";
    writeFile(path("CONSULTAS.KLB"), own);
    start(line(Vendedor, VendedorPassword));
    EXPECT_EQ(LookupService::instance().rutaMascaraConsultas(), path("CONSULTAS.KLB"));
    start(line(Vendedor, VendedorPassword));
    EXPECT_EQ(readAll(path("CONSULTAS.KLB")).toLatin1(), own);
    EXPECT_FALSE(QFileInfo::exists(lookupFile()));
    EXPECT_EQ(accessRows(), 2);
}

TEST_F(VerificaConexionTest, AFailingStepEndsStartUpUnlessItIsAnInvalidCall) {
    // A lookup file that cannot be written.
    ASSERT_TRUE(QDir().mkpath(lookupFile()));
    EXPECT_EQ(startRefused(line(Vendedor, VendedorPassword)), static_cast<int>(ExitStatus::StartupFailed));
    EXPECT_TRUE(errorLog().contains(QStringLiteral("(75)"))) << errorLog().toStdString();
    EXPECT_GE(m_banner.unloaded, 1);
    EXPECT_EQ(accessRows(), 0);
    ASSERT_TRUE(QDir().rmdir(lookupFile()));

    for (const int32_t number : {13, 5}) {
        SCOPED_TRACE(number);
        resetSession();
        // The factory now builds a FailingLookup for the next lookup instance start-up takes.
        LookupService::seam().setFactory([number] { return std::make_unique<FailingLookup>(number); });
        if (number == 5) {
            // Passed over: the statements after it still run.
            start(line(Vendedor, VendedorPassword));
            EXPECT_TRUE(LookupService::instance().usarMascarasConsultas());
            // After the error-5 failure is passed over, the later steps still run: masks are on
            // and the lookup file is written.
            EXPECT_EQ(QFileInfo(lookupFile()).size(), 13222);
            EXPECT_EQ(accessRows(), 1);
        } else {
            EXPECT_EQ(startRefused(line(Vendedor, VendedorPassword)), static_cast<int>(ExitStatus::StartupFailed));
            EXPECT_TRUE(errorLog().contains(QStringLiteral("(13) fallo de prueba")));
        }
    }
}

TEST_F(VerificaConexionTest, TheIniFileGivesTheLineOnlyWhenAsked) {
    const ClsHerramientas& h = ClsHerramientas::instance();
    const QString machineUser =
        vb::upper(ClsEquipo::instance().NombreEquipo()) + u'|' + vb::upper(ClsEquipo::instance().NombreUsuarioSesion());
    // No INI file: the built-in user and password from the settings, and no server, so the dialog asks.
    dialog().answers.push_back(std::nullopt);
    // With ultimoValor true and no INI file, the settings give the user "Kalbrin" but no server,
    // so the dialog opens; cancelling it ends start-up.
    EXPECT_EQ(startRefused(QString(), true), static_cast<int>(ExitStatus::StartupFailed));
    ASSERT_EQ(dialog().shown.size(), 1u);
    EXPECT_EQ(dialog().shown[0].TxtUserId, QStringLiteral("Kalbrin"));
    EXPECT_EQ(gCaja, QStringLiteral("1"));

    // The INI holds a machine|user section with FlatToolbars and a BaseDeDatos section whose user
    // and password are stored Codificar-encoded.
    writeFile(path("rk512tw.ini"), QStringLiteral("[%1]\r\nFlatToolbars=0\r\n[%1BaseDeDatos]\r\nServidor=%2\r\n"
                                                  "DbName=DEMO\r\nUsuario=%3\r\nUserPassWord=%4\r\n")
                                       .arg(machineUser, server(), h.Codificar(Vendedor), h.Codificar(VendedorPassword))
                                       .toUtf8());
    resetSession();
    // With ultimoValor true, the INI supplies a full connection, so start-up succeeds with no
    // dialog and no box.
    VerificaConexion(true, QString(), QString(), 3);
    EXPECT_EQ(dialog().shown.size(), 1u) << "the dialog was shown again";
    EXPECT_EQ(gUsuarioSistema, Vendedor);
    EXPECT_TRUE(prompts().records().empty());
    // Only when asked: without it, the same empty line asks for the connection.
    resetSession();
    dialog().answers.push_back(std::nullopt);
    EXPECT_EQ(startRefused(QString(), false), static_cast<int>(ExitStatus::StartupFailed));
    EXPECT_EQ(dialog().shown.size(), 2u);
    // By the end, gFlatToolbars holds the INI's 0 instead of the 1.0 seen after a plain start.
    EXPECT_EQ(gFlatToolbars, 0.0);
}

TEST_F(VerificaConexionTest, AServerMarkedOracleTakesTheProvidersConnection) {
    // With no Oracle client the connection fails and the operator gives up.
    prompts().answer(mb::No);
    // A server starting with '#' is an Oracle data source. The connection string is built for the
    // OraOLEDB provider with the database as Data Source, and gServidor drops the '#'. The failed
    // connection is answered No, and the password must not reach the log.
    EXPECT_EQ(startRefused(QStringLiteral("@server=#ORCL; @dbname=VENTAS; @usuario=ana; @Password=pw;")),
              static_cast<int>(ExitStatus::StartupFailed));
    EXPECT_EQ(gDB().gConnString,
              QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=VENTAS;User Id=ana;Password=pw;"));
    EXPECT_EQ(gDB().gServidor, QStringLiteral("ORCL"));
    EXPECT_FALSE(errorLog().contains(QStringLiteral("pw;"))) << "the password reached the log";

    // A connection text given by the caller is used as it stands.
    resetSession();
    QString text = SqliteFixture::connectionText(erpFolder(), QStringLiteral("DEMO"));
    // When the caller passes connection text, it is stored unchanged as gConnString, and the '#'
    // is still stripped from gServidor.
    VerificaConexion(false,
                     QStringLiteral("@server=#%1; @dbname=DEMO; @usuario=%2; @Password=%3;")
                         .arg(server(), Vendedor, VendedorPassword),
                     text, 3);
    EXPECT_EQ(gDB().gConnString, text);
    EXPECT_EQ(gDB().gServidor, server());
    EXPECT_EQ(accessRows(), 1);
}

} // namespace
