#pragma once

#include "GDbOnSqlite.h"
#include "SqliteFixture.h"
#include "TestSupport.h"
#include "UserInput.h"
#include "WindowControls.h"
#include "core/ConfigStore.h"
#include "core/Globals.h"
#include "db/DB_Dll.h"
#include "platform/korvex/ClsEquipo.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/ProgramSettings.h"
#include "publication/ui/FrmSubirWeb.h"

#include <QFile>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <memory>
#include <vector>

/// The publication window with its two publication entry points recorded instead of run.
class RecordingForm : public FrmSubirWeb {
public:
    using FrmSubirWeb::FrmSubirWeb;
    void GeneraLink(bool Ejecuta) override { links.push_back(Ejecuta); }
    void CmdPublicar_Click() override { ++publications; }
    void Form_Unload() override { ++unloads; }
    std::vector<bool> links; ///< every link request, with its Ejecuta
    int publications = 0;
    int unloads = 0;
};

/// gDB on a small SQLite ERP of the test's own (configuration, points of sale, cash boxes), program
/// settings whose hosted-server values are fake, and the window built with an injected start-up that
/// hands it the additional parameter.
class MainWindowTest : public PromptTest {
protected:
    void SetUp() override {
        PromptTest::SetUp();
        SqliteFixture::create(
            folder(), QStringLiteral("ERP"),
            QStringLiteral(
                "CREATE TABLE TA_CONFIGURACION (GRUPO VARCHAR(50) COLLATE SQLSERVER_CI NULL, "
                "CLAVE VARCHAR(100) COLLATE SQLSERVER_CI NULL, VALOR TEXT NULL, VALORAUX TEXT NULL, "
                "PoliticaNegocio BIT NULL);"
                "CREATE TABLE V_TA_TPV (CODIGO VARCHAR(4) COLLATE SQLSERVER_CI NOT NULL, Sucursal VARCHAR(4) NULL, "
                "UNegocio VARCHAR(4) NULL, Descripcion VARCHAR(60) NULL, internet BIT NULL, Server VARCHAR(100) NULL, "
                "Dbname VARCHAR(100) NULL, Usuario VARCHAR(100) NULL, Password VARCHAR(100) NULL, "
                "Puerto VARCHAR(10) NULL);"
                "CREATE TABLE V_TA_Cajas (IDCAJAS VARCHAR(4) COLLATE SQLSERVER_CI NULL, DESCRIPCION VARCHAR(50) NULL);"
                "INSERT INTO V_TA_TPV (CODIGO, Sucursal, UNegocio, Descripcion, internet, Puerto) "
                "VALUES ('   1', '   1', '   1', 'Caja 1', 0, NULL);"));
        ASSERT_TRUE(openGDbOnSqlite(folder()));
        gUNegocio = QStringLiteral("   1");
        writeFile(path(QStringLiteral("test.defaults")), "[EM_Tavelin]\n"
                                                         "HostedCatalogueSite=\"sitio.example\"\n"
                                                         "HostedMySqlServer=\"192.0.2.7\"\n"
                                                         "HostedMySqlUser=\"hosted_user\"\n"
                                                         "HostedMySqlPassword=\"hosted-pass\"\n"
                                                         "HostedFtpUser=\"ftp@example.com\"\n"
                                                         "HostedFtpPassword=\"ftp-pass\"\n"
                                                         "CatalogueEditCode=\"Codigo@12\"\n");
        QFile::setPermissions(path(QStringLiteral("test.defaults")), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ProgramSettings::instance().setDefaultsPath(path(QStringLiteral("test.defaults")));
    }

    void TearDown() override {
        m_form.reset();
        PromptTest::TearDown();
    }

    /// Builds the window as the program "EM_Tavelin" started with the additional parameter, and loads it.
    RecordingForm& load(const QString& parametro = QString(),
                        const QString& executable = QStringLiteral("EM_Tavelin")) {
        m_form.reset();
        m_startups = 0;
        FrmSubirWeb::Startup startup;
        startup.executableName = executable;
        startup.VerificaConexion = [this, parametro] {
            ++m_startups;
            gParametroAdicional = parametro;
        };
        m_form = std::make_unique<RecordingForm>(startup);
        m_form->Form_Load();
        return *m_form;
    }
    RecordingForm& form() { return *m_form; }
    /// Shows the window, waits until it is the active one and clicks its "Configurar" tab as a person does.
    void showOnConfigureTab(FrmSubirWeb& f) {
        f.show();
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        QTabBar* tabs = child<QTabWidget>(f, "SSTab1")->tabBar();
        userinput::click(tabs, tabs->tabRect(1).center());
    }
    QLineEdit* field(const QString& key) { return m_form->campo(key); }

    /// Runs T-SQL straight on the ERP (fixture work, not the code under test).
    void erp(const QString& sql) { gDB().gCnn().execute(sql); }
    /// Stores a configuration row as the ERP would hold it.
    void setting(const QString& key, const QString& value) {
        erp(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = '%1'").arg(key));
        Recordset rs;
        rs.open(QStringLiteral("SELECT * FROM TA_CONFIGURACION WHERE 1 = 0"), gDB().gCnn(), ado::OpenDynamic,
                ado::LockOptimistic);
        rs.addNew();
        rs.field(QStringLiteral("GRUPO")).setValue(Variant(QStringLiteral("DATOS")));
        rs.field(QStringLiteral("CLAVE")).setValue(Variant(key.toUpper()));
        rs.field(QStringLiteral("VALOR")).setValue(Variant(value));
        rs.update();
    }
    /// The stored value of a key, read straight from the table; nullopt when no row holds it.
    std::optional<QString> stored(const QString& key) {
        Recordset rs = gDB().gCnn().execute(
            QStringLiteral("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = '%1'").arg(key.toUpper()));
        if (rs.eof())
            return std::nullopt;
        return rs.value(QStringLiteral("VALOR")).toString();
    }
    /// The rows of V_TA_TPV with PUERTO 3306, each as "CODIGO|Sucursal|UNegocio|Descripcion|internet|Server|
    /// Dbname|Usuario|Password|Puerto".
    std::vector<QString> webStoreRows() {
        Recordset rs = gDB().gCnn().execute(QStringLiteral("SELECT * FROM V_TA_TPV WHERE LTRIM(PUERTO) = '3306' "
                                                           "ORDER BY CODIGO"));
        std::vector<QString> out;
        for (; !rs.eof(); rs.moveNext()) {
            QStringList values;
            for (const char* c : {"CODIGO", "Sucursal", "UNegocio", "Descripcion", "internet", "Server", "Dbname",
                                  "Usuario", "Password", "Puerto"})
                values << ClsHerramientas::instance().ValorCampo(rs.value(QLatin1String(c))).toString();
            out.push_back(values.join(u'|'));
        }
        return out;
    }
    /// Adds a point of sale.
    void pointOfSale(const QString& codigo, const QString& puerto, const QString& server = QStringLiteral("NULL"),
                     const QString& usuario = QStringLiteral("NULL"), const QString& password = QStringLiteral("NULL"),
                     const QString& dbname = QStringLiteral("NULL")) {
        erp(QStringLiteral("INSERT INTO V_TA_TPV (CODIGO, Sucursal, UNegocio, Descripcion, internet, Server, Dbname, "
                           "Usuario, Password, Puerto) VALUES ('%1', '%1', '   1', 'pv', 0, %2, %3, %4, %5, %6)")
                .arg(codigo, server, dbname, usuario, password, puerto));
    }

    /// The error log of the application core.
    QString errorLog() const { return readAll(path(QStringLiteral("KXERR.LOG"))); }

    int m_startups = 0;

private:
    std::unique_ptr<RecordingForm> m_form;
};
