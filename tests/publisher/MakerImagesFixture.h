/*
 * Gives tests of the maker's images an ERP database of their own on SQLite, opened as gDB, with a
 * configuration table and a table of catalogue lines. Helpers fill those tables through gDB's
 * connection and store the image server's host, user and password in the program settings. SetUp
 * must have run before any helper, because each helper writes through the gDB that SetUp opens.
 */
#pragma once

#include "GDbOnSqlite.h"
#include "SqliteFixture.h"
#include "TestSupport.h"
#include "core/ConfigStore.h"
#include "db/DB_Dll.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/ProgramSettings.h"

/// gDB on a small ERP of the test's own: the configuration table and the catalogue lines, with the
/// maker's image server settings in the test's settings file.
class MakerImagesTest : public PromptTest {
protected:
    void SetUp() override {
        PromptTest::SetUp();
        // The ERP is created in the test's folder before gDB opens it, so both tables exist and
        // are empty when the test body starts.
        SqliteFixture::create(
            folder(), QStringLiteral("ERP"),
            QStringLiteral("CREATE TABLE TA_CONFIGURACION (GRUPO VARCHAR(50) NULL, CLAVE VARCHAR(100) "
                           "NULL, VALOR TEXT NULL, VALORAUX TEXT NULL, PoliticaNegocio BIT NULL);"
                           "CREATE TABLE CATALOGOS_DETALLE (IDCATALOGO INT NOT NULL, IDARTICULO "
                           "VARCHAR(25) NOT NULL);"));
        // If gDB cannot be opened, the fatal assertion ends SetUp here, and no helper can then
        // reach a closed connection.
        ASSERT_TRUE(openGDbOnSqlite(folder()));
    }
    void setConfig(const QString& key, const QString& value) {
        // Each call adds one row to the DATOS group with the key upper-cased, so setConfig("Ruta",
        // v) stores the key RUTA. VALORAUX is NULL and PoliticaNegocio is 0.
        gDB().gCnn().execute(QStringLiteral("INSERT INTO TA_CONFIGURACION VALUES ('DATOS', '") + key.toUpper() +
                             QStringLiteral("', '") + value + QStringLiteral("', NULL, 0)"));
    }
    void addArticles(int catalogue, const QStringList& ids) {
        // Inserts one line per code into the same catalogue. An empty list inserts nothing.
        for (const QString& id : ids)
            gDB().gCnn().execute(QStringLiteral("INSERT INTO CATALOGOS_DETALLE VALUES (") + QString::number(catalogue) +
                                 QStringLiteral(", '") + id + QStringLiteral("')"));
    }
    void setServer(const QString& host, const QString& user, const QString& password) {
        ProgramSettings& settings = ProgramSettings::instance();
        // A failed ASSERT_TRUE returns only from this helper, so the calling test goes on unless
        // it checks HasFatalFailure.
        ASSERT_TRUE(settings.setValue(QStringLiteral("ImageFtpServer"), host));
        ASSERT_TRUE(settings.setValue(QStringLiteral("ImageFtpUser"), user));
        ASSERT_TRUE(settings.setValue(QStringLiteral("ImageFtpPassword"), password));
    }
};
