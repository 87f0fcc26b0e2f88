#pragma once

#include "DbFixture.h"

#include "core/ConfigStore.h"
#include "core/Globals.h"
#include "platform/util/ErrorLog.h"
#include "platform/util/ProgramSettings.h"

#include <QFile>

/// gDB on a fresh ERP (a SQLite file, or a MariaDB database of this process's own) holding an empty
/// TA_CONFIGURACION, and gDBEstadisticas on a statistics database of its own with its own
/// TA_CONFIGURACION. The configuration globals start as at program start.
class ConfigTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // No defaults file unless a test names one: each test says what its settings hold.
        ProgramSettings::instance().setDefaultsPath(path(QStringLiteral("none.defaults")));
        if (sqlite()) {
            run(configTableDdl());
            SqliteFixture::create(folder(), QStringLiteral("KX_ESTADISTICAS"), configTableDdl());
            openStatistics(SqliteFixture::connectionText(folder(), QStringLiteral("KX_ESTADISTICAS")), QString());
        } else {
            // Tests run in parallel processes against one server: each works in databases of its own.
            m_erpDatabase = QStringLiteral("em_tavelin_cfg_%1").arg(m_suffix);
            m_kxDatabase = QStringLiteral("em_tavelin_kx_%1").arg(m_suffix);
            for (const QString& d : {m_erpDatabase, m_kxDatabase}) {
                run(QStringLiteral("DROP DATABASE IF EXISTS ") + d);
                run(QStringLiteral("CREATE DATABASE ") + d);
            }
            gDB().gCnn().setDefaultDatabase(m_erpDatabase);
            run(configTableDdl());
            openStatistics(m_text, m_kxDatabase);
            kx(configTableDdl());
        }
        ASSERT_TRUE(gDBEstadisticas().gOpenFlag);
    }

    void TearDown() override {
        // The statistics connection goes before its database.
        DB_Dll& kxDb = gDBEstadisticas();
        try {
            if (kxDb.gCnn().state() == ado::StateOpen)
                kxDb.gCnn().close();
        } catch (const RuntimeError&) {
        }
        for (const QString& d : {m_erpDatabase, m_kxDatabase}) {
            try {
                if (!d.isEmpty() && gDB().gCnn().state() == ado::StateOpen)
                    run(QStringLiteral("DROP DATABASE IF EXISTS ") + d);
            } catch (const RuntimeError&) {
            }
        }
        DbTest::TearDown();
    }

    QString configTableDdl() const {
        return QStringLiteral("CREATE TABLE TA_CONFIGURACION (GRUPO %1 NULL, CLAVE %2 NULL, VALOR %3 NULL, "
                              "VALORAUX %3 NULL, PoliticaNegocio %4 NULL)")
            .arg(text(50), text(100), sqlite() ? QStringLiteral("TEXT COLLATE SQLSERVER_CI") : QStringLiteral("TEXT"),
                 sqlite() ? QStringLiteral("BIT") : QStringLiteral("TINYINT"));
    }

    /// Runs SQL straight on the statistics connection.
    void kx(const QString& sql) { gDBEstadisticas().gCnn().execute(sql); }

    /// Adds a configuration row straight to the table (values as SQL literals or NULL).
    static QString row(const QString& group, const QString& clave, const QString& valor, const QString& aux = "NULL") {
        return QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR, VALORAUX, PoliticaNegocio) "
                              "VALUES (%1, %2, %3, %4, 0)")
            .arg(group, clave, valor, aux);
    }

    struct Row {
        QString group;
        QString clave;
        QString valor;
        QString aux;
        bool auxNull = false;
        bool policy = false;
    };
    /// Every row of a configuration table, in the order the server gives them.
    static std::vector<Row> rows(Connection& cnn, const QString& where = QString()) {
        Recordset rs = cnn.execute(QStringLiteral("SELECT GRUPO, CLAVE, VALOR, VALORAUX, PoliticaNegocio FROM "
                                                  "TA_CONFIGURACION ") +
                                   where);
        std::vector<Row> out;
        for (; rs.state() == ado::StateOpen && !rs.eof(); rs.moveNext()) {
            const Variant aux = rs.value(QStringLiteral("VALORAUX"));
            out.push_back({rs.value(QStringLiteral("GRUPO")).toString(), rs.value(QStringLiteral("CLAVE")).toString(),
                           rs.value(QStringLiteral("VALOR")).toString(), aux.toString(), aux.isNull(),
                           rs.value(QStringLiteral("PoliticaNegocio")).toBool()});
        }
        return out;
    }

    /// The error log the application core writes.
    QString errorLog() const { return readAll(path(QString::fromLatin1(errorlog::FileName))); }

    QString m_erpDatabase;
    QString m_kxDatabase;

private:
    void openStatistics(const QString& connectionText, const QString& database) {
        DB_Dll& kxDb = gDBEstadisticas();
        if (kxDb.gCnn().state() == ado::StateOpen)
            kxDb.gCnn().close();
        kxDb.OpenServerADODB(false, ado::UseClient, connectionText, false, false);
        if (!database.isEmpty())
            kxDb.gCnn().setDefaultDatabase(database);
    }
};
