#pragma once

#include "SampleErp.h"
#include "TestSupport.h"

#include "core/Dll_Display.h"
#include "core/Globals.h"
#include "core/LookupService.h"
#include "db/AccessDialog.h"
#include "db/DB_Dll.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/ErrorLog.h"
#include "platform/util/ProgramSettings.h"

#include <QDir>
#include <QFile>
#include <deque>
#include <optional>

/// The sample's users, as the tests type them.
inline const QString Supervisor = QString::fromLatin1(SampleAdministrator.name);
inline const QString SupervisorPassword = QString::fromLatin1(SampleAdministrator.password);
inline const QString Vendedor = QString::fromLatin1(SamplePlainUser.name);
inline const QString VendedorPassword = QString::fromLatin1(SamplePlainUser.password);

/// The connection and login dialog as a test answers it: each showing takes the next scripted answer
/// (the fields the operator leaves, or nullopt for a cancel) and records what it was shown. With no
/// answer left it cancels and records that as unscripted.
class ScriptedAccessDialog : public AccessDialog {
public:
    struct State {
        std::deque<std::optional<Values>> answers;
        std::vector<Values> shown;
        int unscripted = 0;
    };
    explicit ScriptedAccessDialog(State* s) : m_s(s) {}
    bool showModal(Values& values) override {
        m_s->shown.push_back(values);
        if (m_s->answers.empty()) {
            ++m_s->unscripted;
            return false;
        }
        std::optional<Values> answer = m_s->answers.front();
        m_s->answers.pop_front();
        if (!answer)
            return false;
        values = *answer;
        // As the real dialog does when the operator confirms.
        gUsuarioSistema = values.TxtUserId;
        gClaveSistema = values.TxtUserPassword;
        return true;
    }
    void hide() override {}
    void unload() override {}

private:
    State* m_s;
};

/// Each test on a fresh copy of the sample ERP ("sqlite:<test folder>/erp", database DEMO, with its
/// KX_ESTADISTICAS beside it) and the sample's settings file (its encryption key) in the program folder,
/// a scripted login dialog, and the session as at program start.
class StartupTest : public PromptTest {
protected:
    static constexpr const char* Database = "DEMO";

    void SetUp() override {
        PromptTest::SetUp();
        const QString sample = sampleFolder();
        ASSERT_FALSE(sample.isEmpty());
        QDir().mkpath(erpFolder());
        for (const QString& f : {QStringLiteral("DEMO.sqlite"), QStringLiteral("KX_ESTADISTICAS.sqlite")})
            ASSERT_TRUE(QFile::copy(sample + QStringLiteral("/erp/") + f, erpFolder() + u'/' + f));
        ASSERT_TRUE(QFile::copy(sample + QStringLiteral("/home/EM_Tavelin.conf"), path("EM_Tavelin.conf")));
        ProgramSettings::instance().setDefaultsPath(QStringLiteral(EM_TAVELIN_DEFAULTS_FILE));
        LookupService::seam().setFactory(nullptr);
        AccessDialog::seam().install(std::make_unique<ScriptedAccessDialog>(&m_dialog));
    }

    void TearDown() override {
        EXPECT_EQ(m_dialog.unscripted, 0) << "the login dialog was shown without a scripted answer";
        gDisplay().CartelCerrar();
        PromptTest::TearDown();
    }

    /// The ERP connection as start-up leaves it after step 12, without the rest of start-up.
    void openErp() {
        DB_Dll& db = gDB();
        db.gServidor = server();
        db.gDBName = db.gUsuario = db.gUserPassWord = QString::fromLatin1(Database);
        db.OpenServerADODB(false, 3, QString(), true, true);
        ASSERT_TRUE(db.gOpenFlag);
    }

    QString erpFolder() const { return path(QStringLiteral("erp")); }
    QString server() const { return QStringLiteral("sqlite:") + erpFolder(); }

    /// Runs SQL straight on the ERP file, apart from the program's connection.
    Recordset erp(const QString& sql) {
        if (m_direct.state() != ado::StateOpen)
            m_direct.open(QStringLiteral("PROVIDER=SQLOLEDB;Server=%1;Database=%2;")
                              .arg(server(), QString::fromLatin1(Database)));
        return m_direct.execute(sql);
    }
    int count(const QString& table, const QString& where = QString()) {
        Recordset rs = erp(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table + u' ' + where);
        return rs.value(QStringLiteral("n")).toInt32();
    }

    QString errorLog() const { return readAll(path(QString::fromLatin1(errorlog::FileName))); }

    ScriptedAccessDialog::State& dialog() { return m_dialog; }

    /// The session as at program start again, for a test that starts the program more than once.
    static void resetSession() {
        for (DB_Dll* db : {&gDB(), &gDBEstadisticas()}) {
            try {
                if (db->gCnn().state() == ado::StateOpen)
                    db->gCnn().close();
            } catch (const RuntimeError&) {
            }
            db->gCnn().errors().clear();
            db->gOpenFlag = false;
            db->gEsAdmin = false;
            db->gServidor.clear();
            db->gDBName.clear();
            db->gUsuario.clear();
            db->gUserPassWord.clear();
            db->gConnString.clear();
            db->gProveedor.clear();
        }
        gUsuarioSistema.clear();
        gClaveSistema.clear();
        gParametroAdicional.clear();
        gCaja = QStringLiteral("1");
        gTimeOut = 45;
        gProcessCommandLine.clear();
        gSeccionIni.clear();
        gFlatToolbars = 0;
        gHelpFilePath.clear();
        gUserIsAdministrator = false;
    }

private:
    /// The sample ERP, made once per test process.
    static QString sampleFolder() {
        // Beside the tests, not in a test's own temporary folder, which goes with its test.
        static QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/sample-erp-XXXXXX"));
        static const bool made = [] {
            if (!dir.isValid())
                return false;
            SampleErp::Options o;
            o.articles = 5;
            o.programFolder = dir.path() + QStringLiteral("/home");
            try {
                SampleErp::create(dir.path() + QStringLiteral("/erp/DEMO.sqlite"), o);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "sample ERP: " << e.what();
                return false;
            }
            return true;
        }();
        return made ? dir.path() : QString();
    }

    ScriptedAccessDialog::State m_dialog;
    Connection m_direct;
};

/// StartupTest with the ERP connection open as start-up opens it.
class ConnectedStartupTest : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        if (!HasFatalFailure())
            openErp();
    }
};
