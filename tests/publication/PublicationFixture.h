#pragma once

#include "FtpFixture.h"
#include "UploadFixture.h"

#include "db/DB_Dll.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <optional>
#include <set>

/// A publication of the sample ERP's catalogue 1 to the test MariaDB and FTP server: the ERP's web shop
/// row and FTP settings point at them, and the images go to a folder of the test's own on the shared
/// server (named after the test, with a part no other test had), so what one test sent never counts for another.
class PublicationTest : public UploadTest {
protected:
    void SetUp() override {
        UploadTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        REQUIRE_FTP(m_ftp);
        makeErp(45);
        // A parameterised test's name holds a "/": the folder is one, at the server's root.
        const QString test = QLatin1String(::testing::UnitTest::GetInstance()->current_test_info()->name());
        m_folder.emplace(m_ftp, m_database + u'_' + QString(test).replace(u'/', u'_') + u'_');
        ASSERT_FALSE(m_folder->name().isEmpty()) << "no folder of the test's own on the FTP server";
        m_remote = m_folder->name();
        erp(QStringLiteral("UPDATE V_TA_TPV SET Server = '%1', Dbname = '%2', Usuario = '%3', Password = '%4' WHERE "
                           "LTRIM(Puerto) = '3306'")
                .arg(m_server.host, m_database, m_server.user, m_server.password));
        setting("SHOPCART_SERVER", m_ftp.host);
        setting("SHOPCART_USER", m_ftp.user);
        setting("SHOPCART_PASS", m_ftp.password);
        setting("DIR_WEB_IMG", m_remote);
        m_ftpPort.emplace("EM_TAVELIN_FTP_PORT", QByteArray::number(m_ftp.port));
    }
    void TearDown() override {
        m_ftpPort.reset();
        m_folder.reset();
        UploadTest::TearDown();
    }

    void setting(const char* key, const QString& value) {
        erp(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = '%1'").arg(QLatin1String(key)));
        erp(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', '%1', '%2')")
                .arg(QLatin1String(key), QString(value).replace(u'\'', QStringLiteral("''"))));
        gTablaConfiguracion.clear();
    }
    /// The files on the FTP server under this test's folder, relative to it.
    std::set<QString> sentFiles() {
        std::set<QString> files;
        const QString root = m_ftp.local(u'/' + m_remote);
        for (QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            files.insert(QDir(root).relativeFilePath(it.next()));
        return files;
    }
    /// Catalogue 1's thumbnails, all or only those marked as changed, where the publication sends them.
    std::set<QString> thumbnails(bool changedOnly) {
        std::set<QString> names;
        Recordset rs = gDB().gCnn().execute(
            QStringLiteral("SELECT LTRIM(d.IDARTICULO) AS code, a.ModificoImagen AS mark FROM CATALOGOS_DETALLE d JOIN "
                           "V_MA_ARTICULOS a ON a.IdArticulo = d.IDARTICULO WHERE d.IDCATALOGO = 1"));
        for (; !rs.eof(); rs.moveNext()) {
            const QString name = rs.value(QStringLiteral("code")).toString() + QStringLiteral(".bmp");
            if ((!changedOnly || rs.value(QStringLiteral("mark")).toBool()) &&
                QFileInfo::exists(path(QStringLiteral("ImagenesWeb/thumbs3/")) + name))
                names.insert(QStringLiteral("DEMO011/") + name);
        }
        return names;
    }
    long finished() { return erpCount("SELECT COUNT(*) AS n FROM V_MV_INSERT WHERE IdInsert = 1 AND FINALIZADO = 1"); }
    long batch() { return erpCount("SELECT COUNT(*) AS n FROM V_MV_INSERT WHERE IdInsert = 1"); }

    FtpServer m_ftp;
    std::optional<OwnRemoteFolder> m_folder;
    QString m_remote;
    std::optional<EnvGuard> m_ftpPort;
};
