// The real executable, unattended and without a display, publishing the sample ERP to a private MariaDB
// and FTP server, with the maker's link service faked by a process of its own.
#include "CronLine.h"
#include "FtpFixture.h"
#include "HttpFake.h"
#include "LoopbackPorts.h"
#include "MariaDbFixture.h"
#include "MySqlProxy.h"
#include "SampleErp.h"
#include "SqliteFixture.h"
#include "StandardError.h"
#include "TestDeadline.h"
#include "TestSupport.h"

#include "db/DB_Dll.h"
#include "db/SessionVariables.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/scheduler/ScheduledRunLine.h"
#include "publication/ScheduledTaskRegistration.h"
#include "transfer/cFTP.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScopeGuard>
#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const QString LinkPath = QStringLiteral("/api/public-links/catalogo/tienda/45/1");

class PublicationRunMariaDb : public PromptTest {
protected:
    void SetUp() override {
        PromptTest::SetUp();
        REQUIRE_MARIADB(m_mysql);
        REQUIRE_FTP(m_ftp);
        ASSERT_TRUE(m_fake.running());
        // The web database and the image folder on the shared server take the folder's name: one no test used.
        m_folder.emplace(m_ftp, QStringLiteral("em_tavelin_pub_"));
        ASSERT_FALSE(m_folder->name().isEmpty()) << "no folder of the test's own on the FTP server";
        m_name = m_folder->name();

        SampleErp::Options o;
        o.articles = 60;
        o.programFolder = folder();
        SampleErp::create(path("ERP.sqlite"), o);
        m_erp.open(SqliteFixture::connectionText(folder(), QStringLiteral("ERP")));
        erp(QStringLiteral("UPDATE V_TA_TPV SET Server = '127.0.0.1', Dbname = '%1', Usuario = '%2', Password = '%3' "
                           "WHERE LTRIM(Puerto) = '3306'")
                .arg(m_name, m_mysql.user, m_mysql.password));
        setting("SHOPCART_SERVER", "127.0.0.1");
        setting("SHOPCART_USER", m_ftp.user);
        setting("SHOPCART_PASS", m_ftp.password);
        // Each test sends its images to a folder of its own on the shared server.
        setting("DIR_WEB_IMG", m_name);
        setting("CATALOGOS-ConfigurarWeb", "SI");
        setting("CATALOGOS-RutaWeb", m_fake.url(QStringLiteral("/tienda/45/")));
        // The link service speaks https only, with a certificate of the test's own authority.
        QFile conf(path("EM_Tavelin.conf"));
        ASSERT_TRUE(conf.open(QIODevice::Append));
        conf.write("\nOrvoCorePublicHost=\"catalogos.example\"\nOrvoCoreCaFile=\"" + m_fake.caFile().toUtf8() + "\"\n");
        conf.close();

        m_web.open(m_mysql.connectionText());
        createWebShopDatabase(m_web, m_name);
        m_web.execute(QStringLiteral("INSERT INTO cuentas (idcliente) VALUES ('previa')"));
        m_previousLines = count(QStringLiteral("catalogos"));
    }

    void TearDown() override {
        try {
            if (m_web.state() == ado::StateOpen) {
                m_web.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + m_name);
                m_web.close();
            }
        } catch (...) {
        }
        m_folder.reset();
        PromptTest::TearDown();
    }

    void erp(const QString& sql) { m_erp.execute(sql); }
    void setting(const char* key, const QString& value) {
        erp(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = '%1'").arg(QLatin1String(key)));
        erp(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', '%1', '%2')")
                .arg(QLatin1String(key), value));
    }
    long erpNumber(const QString& sql) { return m_erp.execute(sql).field(0).value().toInt32(); }
    /// The rows of a web query, each as its values joined by "|", in the query's order.
    std::vector<QString> rows(const QString& sql) {
        std::vector<QString> out;
        Recordset rs = m_web.execute(sql);
        for (; rs.state() == ado::StateOpen && !rs.eof(); rs.moveNext()) {
            QStringList values;
            for (int i = 0; i < rs.fields().count(); ++i)
                values << rs.field(i).value().toString();
            out.push_back(values.join(u'|'));
        }
        return out;
    }
    long count(const QString& table) {
        return m_web.execute(QStringLiteral("SELECT COUNT(*) FROM ") + table).field(0).value().toInt32();
    }

    /// The names of the catalogue's thumbnails that are marked as changed, as the upload must send them.
    std::set<QString> changedThumbnails(int catalogue = 1) {
        std::set<QString> names;
        Recordset rs = m_erp.execute(
            QStringLiteral(
                "SELECT LTRIM(d.IDARTICULO) AS code FROM CATALOGOS_DETALLE d JOIN V_MA_ARTICULOS a ON a.IdArticulo = "
                "d.IDARTICULO WHERE d.IDCATALOGO = %1 AND a.ModificoImagen = 1")
                .arg(catalogue));
        for (; !rs.eof(); rs.moveNext()) {
            const QString name = rs.field(0).value().toString() + QStringLiteral(".bmp");
            if (QFileInfo::exists(path("ImagenesWeb/thumbs3/") + name))
                names.insert(name);
        }
        return names;
    }
    /// The files on the FTP server under this test's folder, relative to it.
    std::set<QString> sentFiles() {
        std::set<QString> files;
        const QString root = m_ftp.local(u'/' + m_name);
        for (QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            files.insert(QDir(root).relativeFilePath(it.next()));
        return files;
    }

    struct Run {
        int exitCode = -1;
        QString out, err;
    };
    /// The images of the categories of the catalogue's lines that have one, as the upload must send them.
    std::set<QString> categoryImages(int catalogue) {
        std::set<QString> names;
        Recordset rs =
            m_erp.execute(QStringLiteral("SELECT DISTINCT LTRIM(a.IdRubro) AS r FROM CATALOGOS_DETALLE d JOIN "
                                         "V_MA_ARTICULOS a ON a.IdArticulo = d.IDARTICULO WHERE "
                                         "d.IDCATALOGO = %1")
                              .arg(catalogue));
        for (; !rs.eof(); rs.moveNext()) {
            const QString name = QStringLiteral("Rubro_") + rs.field(0).value().toString() + QStringLiteral(".bmp");
            if (QFileInfo::exists(path("ImagenesWeb/") + name))
                names.insert(name);
        }
        return names;
    }
    /// What a publication of the catalogue must leave in its folder: its changed thumbnails and its
    /// category images.
    std::set<QString> expectedFiles(int catalogue) {
        const QString folder = QStringLiteral("DEMO01%1/").arg(catalogue);
        std::set<QString> files;
        for (const QString& name : changedThumbnails(catalogue))
            files.insert(folder + name);
        for (const QString& name : categoryImages(catalogue))
            files.insert(folder + QStringLiteral("rubros/") + name);
        return files;
    }
    /// The catalogue's second half as catalogue 2: its lines, and its batch built from price list 2.
    void splitCatalogue() {
        erp(QStringLiteral(
            "UPDATE CATALOGOS_DETALLE SET IDCATALOGO = 2 WHERE CAST(LTRIM(IDARTICULO) AS INTEGER) % 2 = 0"));
        ASSERT_GE(changedThumbnails(1).size(), 5u);
        ASSERT_GE(changedThumbnails(2).size(), 5u);
    }

    /// Starts the program with that "@ParametroAdicional", as the scheduled task does.
    std::unique_ptr<QProcess> start(const QString& parametro, std::optional<int> mysqlPort = std::nullopt,
                                    std::optional<int> ftpPort = std::nullopt) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("EM_TAVELIN_HOME"), folder());
        env.insert(QStringLiteral("TMPDIR"), folder());
        env.insert(QStringLiteral("EM_TAVELIN_MYSQL_PORT"), QString::number(mysqlPort.value_or(m_mysql.port)));
        env.insert(QStringLiteral("EM_TAVELIN_FTP_PORT"), QString::number(ftpPort.value_or(m_ftp.port)));
        for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(v));
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(EM_TAVELIN_EXECUTABLE),
                 {QStringLiteral("@server=sqlite:%1; @dbname=ERP; @usuario=ERP; @Password=ERP;").arg(folder()),
                  QStringLiteral("@ParametroAdicional=%1; orvo@").arg(parametro)});
        return p;
    }
    /// Waits for a started run to end.
    static Run finish(QProcess& p) {
        Run r;
        if (!p.waitForFinished(150000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "the unattended run did not end: it waits for something";
        } else {
            r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        }
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    Run run(std::optional<int> mysqlPort = std::nullopt, std::optional<int> ftpPort = std::nullopt) {
        m_erp.close();
        const std::unique_ptr<QProcess> p = start(m_parametro, mysqlPort, ftpPort);
        const Run r = finish(*p);
        m_erp.open(SqliteFixture::connectionText(folder(), QStringLiteral("ERP")));
        return r;
    }
    long finished() { return erpNumber("SELECT COUNT(*) FROM V_MV_INSERT WHERE IdInsert = 1 AND FINALIZADO = 1"); }
    long batch() { return erpNumber("SELECT COUNT(*) FROM V_MV_INSERT WHERE IdInsert = 1"); }
    long marked(const std::set<QString>& names) {
        long n = 0;
        for (QString name : names) {
            name.chop(4);
            n += erpNumber(QStringLiteral("SELECT COUNT(*) FROM V_MA_ARTICULOS WHERE LTRIM(IdArticulo) = '%1' AND "
                                          "ModificoImagen = 1")
                               .arg(name.replace(u'\'', QStringLiteral("''"))));
        }
        return n;
    }
    QString errorLog() const { return readAll(path("KXERR.LOG")); }

    /// Registers the scheduled task "CATALOGO" as "Aceptar" does in a program started on this ERP with the
    /// database name's login and this machine's servers in place of the real ports (as a shop behind a tunnel is
    /// reached), and returns its crontab line. With `relativeHome`, that program was started in the parent of the
    /// test's folder with EM_TAVELIN_HOME naming the test's folder relative to it.
    QString registerScheduledRun(std::optional<int> ftpPort = std::nullopt, bool relativeHome = false) {
        const EnvGuard mysql("EM_TAVELIN_MYSQL_PORT", QByteArray::number(m_mysql.port));
        const EnvGuard ftp("EM_TAVELIN_FTP_PORT", QByteArray::number(ftpPort.value_or(m_ftp.port)));
        const QString startedIn = QDir::currentPath();
        std::optional<EnvGuard> home;
        if (relativeHome) {
            EXPECT_TRUE(QDir::setCurrent(QFileInfo(folder()).path()));
            home.emplace("EM_TAVELIN_HOME", QFile::encodeName(QFileInfo(folder()).fileName()));
        }
        const auto backToStart = qScopeGuard([&] { QDir::setCurrent(startedIn); });
        QDir().mkpath(path("cron"));
        EXPECT_TRUE(writeScript(path("cron/crontab"), FakeCrontabScript));
        gDB().gServidor = QStringLiteral("sqlite:") + folder();
        gDB().gDBName = QStringLiteral("ERP");
        gUsuarioSistema = QStringLiteral("ERP");
        gClaveSistema = QStringLiteral("ERP");
        ScheduledTaskRequest request;
        request.nombre = QStringLiteral("CATALOGO");
        request.parametros = QStringLiteral("1");
        request.executable = QStringLiteral(EM_TAVELIN_EXECUTABLE);
        request.crontab = path("cron/crontab");
        const ScheduledTaskOutcome outcome = registrarTareaProgramada(request);
        EXPECT_TRUE(outcome.ok) << outcome.message.toStdString();
        const QStringList lines = readAll(path("cron/table")).split(u'\n', Qt::SkipEmptyParts);
        return lines.isEmpty() ? QString() : lines.last();
    }
    /// Cron's environment, with the test's own temporary folder: nothing of the ports, which the line carries.
    QStringList cronEnvironment() const { return {QStringLiteral("TMPDIR=") + folder()}; }
    /// Whether a process holds the scheduled run's lock. Looked up in /proc/locks: a probe that took the lock
    /// itself could make a run end with 75.
    static bool lockHeld() {
        struct stat st {};
        if (stat(QFile::encodeName(scheduledTaskLockFile("CATALOGO")).constData(), &st) != 0)
            return false;
        QFile locks(QStringLiteral("/proc/locks"));
        if (!locks.open(QIODevice::ReadOnly))
            return false;
        const QByteArray inode = ':' + QByteArray::number(qulonglong(st.st_ino)) + ' ';
        for (const QByteArray& lock : locks.readAll().split('\n'))
            if (lock.contains("FLOCK") && lock.contains(inode))
                return true;
        return false;
    }

    TestDeadline m_deadline{300s};
    MariaDbServer m_mysql;
    FtpServer m_ftp;
    HttpFake m_fake{HttpFake::Scheme::Https};
    Connection m_erp;
    Connection m_web;
    std::optional<OwnRemoteFolder> m_folder;
    QString m_name;
    long m_previousLines = 0;
    QString m_parametro = QStringLiteral("1|AUTOMATICO"); ///< "@ParametroAdicional" of the runs
};

TEST_F(PublicationRunMariaDb, APublicationSendsRowsChangedImagesAndPrintsTheLink) {
    m_fake.setAnswers({FakeAnswer(LinkPath.toLatin1(), 200, R"({"ok":true,"url":"http://10.9.9.9:8080/c/abc"})")});
    const std::set<QString> changed = changedThumbnails();
    ASSERT_GE(changed.size(), 2u);
    const long unchangedMarks =
        erpNumber("SELECT COUNT(*) FROM V_MA_ARTICULOS WHERE ModificoImagen = 1") - long(changed.size());

    const Run r = run();
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("http://catalogos.example/c/abc\n"));
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();

    EXPECT_EQ(m_web.execute(QStringLiteral("SELECT COUNT(*) FROM cuentas WHERE idcliente = 'DEMO01'"))
                  .field(0)
                  .value()
                  .toInt32(),
              1);
    EXPECT_EQ(count("catalogos"), batch());
    EXPECT_GT(batch(), 10);
    EXPECT_EQ(finished(), batch());

    std::set<QString> expected;
    for (const QString& name : changed)
        expected.insert(QStringLiteral("DEMO011/") + name);
    for (const char* rubro : {"Rubro_1.bmp", "Rubro_2.bmp", "Rubro_4.bmp"})
        expected.insert(QStringLiteral("DEMO011/rubros/") + QLatin1String(rubro));
    std::set<QString> sent = sentFiles();
    std::erase_if(sent, [](const QString& f) { return f.startsWith(QStringLiteral("logos/")); });
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(marked(changed), 0);
    EXPECT_EQ(erpNumber("SELECT COUNT(*) FROM V_MA_ARTICULOS WHERE ModificoImagen = 1"), unchangedMarks);

    // The link is asked for once, where the publication ends: a slow service costs the run one wait.
    const std::vector<FakeRequest> requests = m_fake.requests();
    ASSERT_EQ(requests.size(), 1u);
    const FakeRequest& request = requests[0];
    EXPECT_EQ(request.path, LinkPath.toLatin1());
    EXPECT_EQ(request.header("X-Orvo-Database"), QByteArray("ERP"));
    EXPECT_EQ(request.header("X-Api-Key"), QByteArray("Hq2WnZ8tLcV0pR5xKd7JmB3sYf9Ue1Ga+Ti6Ob4Xw/w="));

    // A second run finds the marks cleared and the folders where they were.
    const Run again = run();
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(sentFiles().count(QStringLiteral("DEMO011/rubros/rubros/Rubro_1.bmp")), 0u);
}

// An ERP converted by hand: the configuration table holds only TEXT columns and has no key. The run's own
// settings change their own rows; every other setting, the account row it sends and the image folders stay right.
TEST_F(PublicationRunMariaDb, AKeylessConfigurationTableOfTextKeepsEveryOtherSetting) {
    m_fake.setAnswers({FakeAnswer(LinkPath.toLatin1(), 200, R"({"ok":true,"url":"http://h/c/abc"})")});
    // Left by an earlier publication, so the run's first write changes a row already there.
    erp(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR, PoliticaNegocio) VALUES ('DATOS', "
                       "'DIR_WEB_IMG_TMP', 'img/logos', 0)"));
    erp(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'OBSERVACION', 'igual')"));
    erp(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'OBSERVACION', 'igual')"));
    erp(QStringLiteral("CREATE TABLE TA_CONFIGURACION_TEXTO (GRUPO TEXT NULL, CLAVE TEXT NULL, VALOR TEXT NULL, "
                       "VALORAUX TEXT NULL, PoliticaNegocio BIT NULL)"));
    erp(QStringLiteral("INSERT INTO TA_CONFIGURACION_TEXTO SELECT GRUPO, CLAVE, VALOR, VALORAUX, PoliticaNegocio FROM "
                       "TA_CONFIGURACION"));
    erp(QStringLiteral("DROP TABLE TA_CONFIGURACION"));
    erp(QStringLiteral("ALTER TABLE TA_CONFIGURACION_TEXTO RENAME TO TA_CONFIGURACION"));
    // The run writes its image folder, and the screen colours where the ERP has none.
    const QString own = QStringLiteral("('DIR_WEB_IMG_TMP', 'CFONDO', 'CLETRA')");
    const auto settings = [&] {
        std::multiset<QString> rows;
        Recordset rs = m_erp.execute(QStringLiteral("SELECT GRUPO, CLAVE, VALOR, VALORAUX, PoliticaNegocio FROM "
                                                    "TA_CONFIGURACION WHERE CLAVE NOT IN ") +
                                     own);
        for (; !rs.eof(); rs.moveNext()) {
            QStringList values;
            for (int i = 0; i < 5; ++i)
                values << (rs.field(i).value().isNull() ? QStringLiteral("<null>") : rs.field(i).value().toString());
            // A failure message shows these rows: the FTP password is only said to be the right one.
            if (values[1] == u"SHOPCART_PASS")
                values[2] = values[2] == m_ftp.password ? QStringLiteral("<the password>") : QStringLiteral("<other>");
            rows.insert(values.join(u'|'));
        }
        return rows;
    };
    const std::multiset<QString> before = settings();
    ASSERT_GT(before.size(), 10u);

    const Run r = run();
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString() << errorLog().toStdString();
    EXPECT_EQ(r.out, QStringLiteral("http://catalogos.example/c/abc\n"));
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();

    EXPECT_EQ(settings(), before);
    EXPECT_EQ(erpNumber(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION WHERE CLAVE IN ") + own), 3);
    Recordset folder =
        m_erp.execute(QStringLiteral("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'DIR_WEB_IMG_TMP'"));
    ASSERT_EQ(folder.recordCount(), 1);
    EXPECT_TRUE(folder.field(0).value().toString().startsWith(m_name + QStringLiteral("/DEMO011")))
        << folder.field(0).value().toString().toStdString();

    Recordset account =
        m_web.execute(QStringLiteral("SELECT idcliente, nombre, telefono, email, direccion FROM cuentas "
                                     "WHERE idcliente <> 'previa'"));
    ASSERT_EQ(account.recordCount(), 1);
    EXPECT_EQ(account.field(0).value().toString(), QStringLiteral("DEMO01"));
    EXPECT_EQ(account.field(1).value().toString(), QStringLiteral("Ferretería O'Brien & Cía."));
    EXPECT_EQ(account.field(2).value().toString(), QStringLiteral("+54 11 4555-0000"));
    EXPECT_EQ(account.field(3).value().toString(), QStringLiteral("ventas@example.com"));
    EXPECT_EQ(account.field(4).value().toString(), QStringLiteral("Av. Siempre Viva 742San Martín (1650)"));
    EXPECT_EQ(count("catalogos"), batch());
    EXPECT_TRUE(sentFiles().count(QStringLiteral("DEMO011/rubros/Rubro_1.bmp")));
}

TEST_F(PublicationRunMariaDb, TwoCataloguesPublishedAtOnceSendTheirImagesToTheirOwnFolders) {
    m_fake.setAnswers({FakeAnswer({}, 200, R"({"ok":true,"url":"https://h/c/abc"})")});
    // Every image changed: both runs have many to send at the same time.
    erp(QStringLiteral("UPDATE V_MA_ARTICULOS SET ModificoImagen = 1"));
    splitCatalogue();
    const std::set<QString> changed1 = changedThumbnails(1);
    const std::set<QString> changed2 = changedThumbnails(2);
    std::set<QString> expected = expectedFiles(1);
    expected.merge(expectedFiles(2));

    // Two scheduled tasks start together at boot, each with its own lock.
    m_erp.close();
    const std::unique_ptr<QProcess> first = start(QStringLiteral("1|AUTOMATICO"));
    const std::unique_ptr<QProcess> second = start(QStringLiteral("2|AUTOMATICO"));
    const Run r1 = finish(*first);
    const Run r2 = finish(*second);
    m_erp.open(SqliteFixture::connectionText(folder(), QStringLiteral("ERP")));
    EXPECT_EQ(r1.exitCode, 0) << r1.err.toStdString();
    EXPECT_EQ(r2.exitCode, 0) << r2.err.toStdString();
    EXPECT_EQ(r1.out, QStringLiteral("https://catalogos.example/c/abc\n"));
    EXPECT_EQ(r2.out, QStringLiteral("https://catalogos.example/c/abc\n"));

    std::set<QString> sent = sentFiles();
    std::erase_if(sent, [](const QString& f) { return f.startsWith(QStringLiteral("logos/")); });
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(marked(changed1), 0);
    EXPECT_EQ(marked(changed2), 0);
}

TEST_F(PublicationRunMariaDb, TheImageFolderSettingIsWrittenForOthersButNeverReadBack) {
    m_fake.setAnswers({FakeAnswer(LinkPath.toLatin1(), 200, R"({"ok":true,"url":"https://h/c/abc"})")});
    const std::set<QString> changed = changedThumbnails();
    const std::set<QString> expected = expectedFiles(1);
    // Right after each write of the run the setting holds another catalogue's folder, as when a second
    // publication writes it meanwhile.
    const QString other = m_name + QStringLiteral("/DEMO012");
    for (const char* when : {"INSERT", "UPDATE"})
        erp(QStringLiteral(
                "CREATE TRIGGER ajena_%1 AFTER %1 ON TA_CONFIGURACION WHEN NEW.CLAVE = 'DIR_WEB_IMG_TMP' AND "
                "NEW.VALOR <> '%2' BEGIN UPDATE TA_CONFIGURACION SET VALOR = '%2' WHERE CLAVE = "
                "'DIR_WEB_IMG_TMP'; END")
                .arg(QLatin1String(when), other));

    const Run r = run();
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("https://catalogos.example/c/abc\n"));
    std::set<QString> sent = sentFiles();
    EXPECT_EQ(std::erase_if(sent, [](const QString& f) { return f.startsWith(QStringLiteral("logos/")); }), 1u)
        << "the logo";
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(marked(changed), 0);
    EXPECT_EQ(m_erp.execute(QStringLiteral("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'DIR_WEB_IMG_TMP'"))
                  .field(0)
                  .value()
                  .toString(),
              other)
        << "the other publication's writes went through";
}

TEST_F(PublicationRunMariaDb, AnImageFolderTheErpRefusesStopsTheImagesWithItsReason) {
    m_fake.setAnswers({FakeAnswer(LinkPath.toLatin1(), 200, R"({"ok":true,"url":"https://h/c/abc"})")});
    const std::set<QString> changed = changedThumbnails();
    // The ERP takes the logo's folder, then refuses the catalogue's: its configuration table is locked.
    for (const char* when : {"INSERT", "UPDATE"})
        erp(QStringLiteral("CREATE TRIGGER bloqueo_%1 BEFORE %1 ON TA_CONFIGURACION WHEN NEW.CLAVE = "
                           "'DIR_WEB_IMG_TMP' AND NEW.VALOR NOT LIKE '%/logos' BEGIN SELECT RAISE(ABORT, 'ERP "
                           "bloqueado'); END")
                .arg(QLatin1String(when)));

    const Run r = run();
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    const QString reason = QStringLiteral("No se pudo grabar DIR_WEB_IMG_TMP = ") + m_name + QStringLiteral("/DEMO011");
    EXPECT_TRUE(r.err.contains(reason)) << r.err.toStdString();
    EXPECT_TRUE(errorLog().contains(reason)) << errorLog().toStdString();
    EXPECT_EQ(count("catalogos"), batch()) << "the catalogue's rows are published all the same";

    // Not one image went to the folder the setting held before: only the logo is on the server.
    const std::set<QString> sent = sentFiles();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent.begin()->startsWith(QStringLiteral("logos/"))) << sent.begin()->toStdString();
    EXPECT_EQ(marked(changed), long(changed.size())) << "the next run sends them";
}

TEST_F(PublicationRunMariaDb, AServiceThatGivesNoLinkEndsNonZeroWithItsReason) {
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        QString logged;
    } cases[] = {
        {"HTTP 500", 500, "fallo interno",
         "OrvoCore devolvio un error interno al generar el enlace publico (HTTP 500)."},
        {"malformed JSON", 200, "<html>", "OrvoCore devolvio un JSON invalido."},
        {"not ok", 200, R"({"ok":false})", "OrvoCore no indico exito al obtener el enlace publico."},
        {"not ok, message", 200, R"({"ok":false,"message":"Cuenta suspendida"})", "Cuenta suspendida"},
        {"no url", 200, R"({"ok":true})", "OrvoCore no devolvio una URL publica valida."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path("KXERR.LOG"));
        erp("UPDATE V_MV_INSERT SET FINALIZADO = 0");
        m_fake.setAnswers({FakeAnswer(LinkPath.toLatin1(), c.status, c.body)});
        const Run r = run();
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.exitCode, -1);
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_TRUE(errorLog().contains(c.logged)) << errorLog().toStdString();
        EXPECT_TRUE(r.err.contains(c.logged)) << r.err.toStdString();
        if (c.status == 500) {
            EXPECT_TRUE(errorLog().contains(QStringLiteral("URL: ") + m_fake.url(LinkPath)));
        }
        EXPECT_EQ(count("catalogos"), batch());
        EXPECT_EQ(finished(), batch());
        EXPECT_TRUE(sentFiles().count(QStringLiteral("DEMO011/rubros/Rubro_1.bmp")));
    }
}

// A web database that is down, or that takes the connection and never answers (a host stopped with SIGSTOP): the
// run ends on its own, status 1, before images and link. Standard error says it in the operator's words; the
// driver's own text is in KXERR.LOG.
TEST_F(PublicationRunMariaDb, AWebDatabaseThatIsDownEndsTheRunBeforeImagesAndLink) {
    m_fake.setAnswers({FakeAnswer(LinkPath.toLatin1(), 200, R"({"ok":true,"url":"http://h/c/abc"})")});
    const std::set<QString> changed = changedThumbnails();
    const ClosedPort down;
    MySqlProxy stopped(m_mysql.port);
    stopped.freezeNow();
    struct Case {
        const char* name;
        int port;
        QString cause;       ///< as standard error says it
        QString driversText; ///< a piece of what the driver said, for the log only
    };
    const Case cases[] = {
        {"down", down.port(),
         QStringLiteral("el servidor no acepta conexiones (esta apagado, o el puerto no es el de la base de datos)"),
         QStringLiteral("Can't connect")},
        {"never answers", stopped.port(), QStringLiteral("el servidor no respondio a tiempo"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path("KXERR.LOG"));
        const Run r = run(c.port);
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_EQ(count("cuentas"), 1) << "the previous rows stay";
        EXPECT_EQ(count("catalogos"), m_previousLines);
        EXPECT_EQ(finished(), 0);
        EXPECT_TRUE(sentFiles().empty());
        EXPECT_EQ(marked(changed), long(changed.size()));
        EXPECT_TRUE(errorLog().contains(QStringLiteral("No se pudo conectar con la base de datos web")))
            << errorLog().toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("EM_Tavelin (automatico): Aviso al Operador: No se pudo conectar con "
                                                  "la base de datos de la tienda web (servidor 127.0.0.1, base ") +
                                   m_name + QStringLiteral("): ") + c.cause))
            << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("Rutina:"))) << r.err.toStdString();
        if (!c.driversText.isEmpty()) {
            EXPECT_FALSE(r.err.contains(c.driversText)) << r.err.toStdString();
            EXPECT_TRUE(errorLog().contains(c.driversText)) << errorLog().toStdString();
        }
        EXPECT_FALSE(errorLog().contains(m_mysql.password)) << "the password reached the log";
        EXPECT_FALSE(r.err.contains(m_mysql.password));
    }
}

TEST_F(PublicationRunMariaDb, AWebServerThatStopsAnsweringEndsTheRunInBoundedTimeAndKeepsTheWeb) {
    m_fake.setAnswers({FakeAnswer(LinkPath.toLatin1(), 200, R"({"ok":true,"url":"http://h/c/abc"})")});
    QFile conf(path("EM_Tavelin.conf"));
    ASSERT_TRUE(conf.open(QIODevice::Append));
    conf.write("\nWebMySqlTimeout=\"3\"\n");
    conf.close();
    m_web.execute(QStringLiteral("INSERT INTO catalogos (idCatalogo, idcliente, idArticulo) VALUES (1, 'DEMO01', "
                                 "'anterior1'), (1, 'DEMO01', 'anterior2')"));
    const QString lines = QStringLiteral("SELECT idCatalogo, idcliente, idArticulo FROM catalogos ORDER BY idArticulo");
    const std::vector<QString> before = rows(lines);
    // The catalogue's old lines are deleted, the new ones sent: then the host answers nothing, ever.
    MySqlProxy proxy(m_mysql.port);
    proxy.freezeOn("INSERT INTO catalogos");
    QElapsedTimer clock;
    clock.start();
    const Run r = run(proxy.port());
    EXPECT_LT(clock.elapsed(), 90000) << "the run waited for the web far past its time-out";
    EXPECT_TRUE(proxy.frozen());
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(rows(lines), before) << "the web keeps the previous lines";
    EXPECT_EQ(finished(), 0);
    // The shop's account went before the lines, in a commit of its own: the reason says so.
    const QString reason = QStringLiteral("llegaron a la web los datos de la cuenta de la tienda (nombre, telefono, "
                                          "e-mail, direccion y logo); las lineas del catalogo conservan lo publicado "
                                          "antes.");
    EXPECT_TRUE(errorLog().contains(reason)) << errorLog().toStdString();
    EXPECT_TRUE(r.err.contains(reason)) << r.err.toStdString();
}

TEST_F(PublicationRunMariaDb, AMyIsamCatalogueTableGetsEachLineOnceAndTheRunSaysWhatStayed) {
    m_fake.setAnswers({FakeAnswer(LinkPath.toLatin1(), 200, R"({"ok":true,"url":"http://h/c/abc"})")});
    // A shop whose catalogue table cannot roll back, and that refuses one line in the middle of the batch.
    m_web.execute(QStringLiteral("ALTER TABLE catalogos ENGINE=MyISAM"));
    m_web.execute(QStringLiteral("ALTER TABLE catalogos ADD CONSTRAINT sin_1005 CHECK (idArticulo <> '1005')"));
    m_web.execute(QStringLiteral("INSERT INTO catalogos (idCatalogo, idcliente, idArticulo) VALUES (1, 'DEMO01', "
                                 "'anterior1'), (1, 'DEMO01', 'anterior2'), (1, 'DEMO01', 'anterior3'), (2, "
                                 "'DEMO01', 'otro')"));
    const Run r = run();
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(finished(), 0);
    EXPECT_TRUE(rows(QStringLiteral("SELECT idArticulo, COUNT(*) FROM catalogos GROUP BY idCatalogo, idArticulo "
                                    "HAVING COUNT(*) > 1"))
                    .empty())
        << "a line reached the web twice";
    EXPECT_EQ(rows(QStringLiteral("SELECT idArticulo FROM catalogos WHERE idCatalogo = 2")),
              std::vector<QString>{QStringLiteral("otro")});
    const long arrived =
        m_web.execute(QStringLiteral("SELECT COUNT(*) FROM catalogos WHERE idCatalogo = 1")).field(0).value().toInt32();
    EXPECT_GT(arrived, 0) << "the refused line should come after others for this test to mean anything";
    EXPECT_LT(arrived, batch());
    const QString reason =
        QStringLiteral("la web quedo publicada en parte, sin poder deshacerlo: catalogos (MyISAM): se borraron 3 "
                       "filas anteriores y llegaron %1 filas nuevas.")
            .arg(arrived);
    EXPECT_TRUE(errorLog().contains(reason)) << errorLog().toStdString();
    EXPECT_TRUE(r.err.contains(reason)) << r.err.toStdString();
    EXPECT_FALSE(errorLog().contains(QStringLiteral("conserva"))) << "no rollback is claimed";
}

TEST_F(PublicationRunMariaDb, AnFtpServerThatIsDownKeepsTheMarksAndNamesTheImages) {
    m_fake.setAnswers({FakeAnswer(LinkPath.toLatin1(), 200, R"({"ok":true,"url":"http://h/c/abc"})")});
    const std::set<QString> changed = changedThumbnails();
    const ClosedPort down;
    // The shop's logo goes by FTP with the account's row: without one the rows reach the web first.
    const QString logo = path("ImagenesWeb/thumbs3/logo.bmp");
    ASSERT_TRUE(QFile::rename(logo, logo + QStringLiteral(".aside")));
    const Run r = run(std::nullopt, down.port());
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("http://catalogos.example/c/abc\n"));
    EXPECT_EQ(count("catalogos"), batch());
    EXPECT_EQ(finished(), batch());
    EXPECT_TRUE(sentFiles().empty());
    EXPECT_EQ(marked(changed), long(changed.size()));
    for (const QString& name : changed)
        EXPECT_TRUE(errorLog().contains(name)) << name.toStdString() << '\n' << errorLog().toStdString();
    EXPECT_FALSE(errorLog().contains(m_ftp.password)) << "the password reached the log";

    // With the logo, the account's row cannot be completed: the catalogue stays as it was published.
    ASSERT_TRUE(QFile::rename(logo + QStringLiteral(".aside"), logo));
    erp("UPDATE V_MV_INSERT SET FINALIZADO = 0");
    m_web.execute(QStringLiteral("DELETE FROM catalogos"));
    const Run withLogo = run(std::nullopt, down.port());
    EXPECT_EQ(withLogo.exitCode, 1) << withLogo.err.toStdString();
    EXPECT_TRUE(withLogo.out.isEmpty());
    EXPECT_EQ(count("catalogos"), 0);
    EXPECT_EQ(finished(), 0);
    EXPECT_TRUE(errorLog().contains(QStringLiteral("No se pudo subir el logo"))) << errorLog().toStdString();
}

// Shop hosting often gives an FTP login without the right to rename. Every image still goes, straight to its
// name, the run ends published, and the log says once why.
// FTP hosts as hosting companies set them up: a login that may not rename (also on a host without SIZE), a host that
// takes one connection per address and answers renames late, one that refuses names beginning with a dot, a Windows
// host whose scanner holds a new file once. The whole publication arrives on each, with status 0; where the files go
// straight to their names the log says why once, and nowhere else does it say so.
struct FtpHostCase {
    const char* name;
    OwnFtpServer::Options options;
    const char* logged; ///< what KXERR.LOG says once; null: nothing about the host
};

class PublicationRunOnFtpHost : public PublicationRunMariaDb, public ::testing::WithParamInterface<FtpHostCase> {};

TEST_P(PublicationRunOnFtpHost, PublishesEverything) {
    m_fake.setAnswers({FakeAnswer(LinkPath.toLatin1(), 200, R"({"ok":true,"url":"http://h/c/abc"})")});
    const std::set<QString> changed = changedThumbnails();
    ASSERT_GE(changed.size(), 2u);
    const std::set<QString> expected = expectedFiles(1);
    OwnFtpServer own(GetParam().options);
    setting("SHOPCART_USER", own.server().user);
    setting("SHOPCART_PASS", own.server().password);

    const Run r = run(std::nullopt, own.server().port);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString() << errorLog().toStdString();
    EXPECT_EQ(r.out, QStringLiteral("http://catalogos.example/c/abc\n"));
    EXPECT_EQ(count("catalogos"), batch());
    EXPECT_EQ(marked(changed), 0);

    const QString root = own.server().local(u'/' + m_name);
    std::set<QString> sent, logos;
    for (QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = QDir(root).relativeFilePath(it.next());
        (file.startsWith(QStringLiteral("logos/")) ? logos : sent).insert(file);
    }
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(logos.size(), 1u) << "the shop's logo";
    const auto bytes = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    for (const QString& name : changed)
        EXPECT_EQ(bytes(root + QStringLiteral("/DEMO011/") + name), bytes(path("ImagenesWeb/thumbs3/") + name))
            << name.toStdString();
    if (GetParam().logged) {
        EXPECT_EQ(errorLog().count(QString::fromUtf8(GetParam().logged)), 1) << errorLog().toStdString();
    } else {
        EXPECT_FALSE(errorLog().contains(u"van directo")) << errorLog().toStdString();
    }
    EXPECT_FALSE(errorLog().contains(u"no responde")) << errorLog().toStdString();
    EXPECT_FALSE(errorLog().contains(own.server().password));
}

OwnFtpServer::Options hostOptions(bool rename, int maxConsPerIp, int renameDelayMs, bool dotNames, bool size = true,
                                  const char* busyOnce = "") {
    OwnFtpServer::Options o;
    o.rename = rename;
    o.maxConsPerIp = maxConsPerIp;
    o.renameDelayMs = renameDelayMs;
    o.dotNames = dotNames;
    o.size = size;
    o.busyOnce = QString::fromLatin1(busyOnce);
    return o;
}

/// A host that answers "421 Service not available" to the greeting of its `first` connections (the logo's) and of
/// every `nth` one (a thumbnail's second connection, a category image's).
OwnFtpServer::Options refusingLogins(int first, int nth) {
    OwnFtpServer::Options o;
    o.refuseFirstLogins = first;
    o.refuseEveryLogin = nth;
    return o;
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, PublicationRunOnFtpHost,
    ::testing::Values(FtpHostCase{"NoRenameRight", hostOptions(false, 0, 0, true), "no deja a este usuario renombrar"},
                      FtpHostCase{"OneConnectionPerAddress", hostOptions(true, 1, 50, true), nullptr},
                      FtpHostCase{"NoDotNames", hostOptions(true, 0, 0, false), "no acepta nombres de archivo"},
                      FtpHostCase{"NoRenameRightNoSize", hostOptions(false, 0, 0, true, false),
                                  "no deja a este usuario renombrar"},
                      FtpHostCase{"BusyOnce", hostOptions(true, 0, 0, true, true, "RNFR,DELE"), nullptr},
                      FtpHostCase{"RefusesTheFirstLogin", refusingLogins(1, 0), nullptr},
                      FtpHostCase{"RefusesALoginNowAndThen", refusingLogins(0, 3), nullptr}),
    [](const auto& host) { return std::string(host.param.name); });

// Two publications of the shop that overlap on a host taking one connection per address: one's logo meets the
// other's thumbnails on the only connection, is refused, and goes through after a pause. Both publish everything.
TEST_F(PublicationRunMariaDb, TwoPublicationsOverlappingOnAOneConnectionHostBothPublish) {
    m_fake.setAnswers({FakeAnswer({}, 200, R"({"ok":true,"url":"https://h/c/abc"})")});
    erp(QStringLiteral("UPDATE V_MA_ARTICULOS SET ModificoImagen = 1"));
    splitCatalogue();
    std::set<QString> expected = expectedFiles(1);
    expected.merge(expectedFiles(2));
    // Renames answered late, as over a real network, keep the first run's thumbnails on the connection a while.
    OwnFtpServer own(hostOptions(true, 1, 50, true));
    setting("SHOPCART_USER", own.server().user);
    setting("SHOPCART_PASS", own.server().password);

    m_erp.close();
    const std::unique_ptr<QProcess> first = start(QStringLiteral("1|AUTOMATICO"), std::nullopt, own.server().port);
    const std::unique_ptr<QProcess> second = start(QStringLiteral("2|AUTOMATICO"), std::nullopt, own.server().port);
    const Run r1 = finish(*first);
    const Run r2 = finish(*second);
    m_erp.open(SqliteFixture::connectionText(folder(), QStringLiteral("ERP")));
    EXPECT_EQ(r1.exitCode, 0) << r1.err.toStdString() << errorLog().toStdString();
    EXPECT_EQ(r2.exitCode, 0) << r2.err.toStdString() << errorLog().toStdString();

    const QString root = own.server().local(u'/' + m_name);
    std::set<QString> sent;
    for (QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = QDir(root).relativeFilePath(it.next());
        if (!file.startsWith(QStringLiteral("logos/")))
            sent.insert(file);
    }
    EXPECT_EQ(sent, expected);
}

// What a cut upload left in the logo's folder is cleared by the run, also when the logo is the run's only image: its
// clean-up, held back while the shop's turn lock was held, waits for no later job and is done at the run's end.
TEST_F(PublicationRunMariaDb, ALeftoverInTheLogoFolderIsClearedWhenTheLogoIsTheOnlyImage) {
    m_fake.setAnswers({FakeAnswer(LinkPath.toLatin1(), 200, R"({"ok":true,"url":"http://h/c/abc"})")});
    erp(QStringLiteral("UPDATE V_MA_ARTICULOS SET ModificoImagen = 0"));
    for (const QString& folder : {path("ImagenesWeb"), path("ImagenesWeb/thumbs3")})
        for (const QString& name : QDir(folder).entryList({QStringLiteral("Rubro_*")}, QDir::Files))
            ASSERT_TRUE(QFile::remove(folder + u'/' + name));
    // A logo upload of this computer cut off in the shop's logo folder, under the folder's mark.
    const QString logos = u'/' + m_name + QStringLiteral("/logos");
    cFTP writer;
    ASSERT_TRUE(writer.OpenConnection(m_ftp.host, m_ftp.user, m_ftp.password, QString::number(m_ftp.port)));
    writer.FtpCreaArbolDirectorios(logos);
    ASSERT_TRUE(writer.FTPUploadFile(path("ImagenesWeb/thumbs3/logo.bmp"), logos + QStringLiteral("/old.bmp")));
    const QString left = writer.partName(logos + QStringLiteral("/cut.bmp"));
    writer.CloseConnection();
    writeFile(m_ftp.local(left), "cut");

    const Run r = run();
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString() << errorLog().toStdString();
    EXPECT_FALSE(QFile::exists(m_ftp.local(left))) << "the logo folder's leftover stayed";
    EXPECT_TRUE(QFile::exists(m_ftp.local(logos + QStringLiteral("/old.bmp"))));
}

// The task, registered by a program that reaches its shop on other ports, publishes there from cron, whose
// environment has nothing of that program's; a second start while it runs ends at once.
TEST_F(PublicationRunMariaDb, TheScheduledTaskPublishesUnderCronAndASecondStartEndsAtOnce) {
    m_fake.setAnswers({FakeAnswer(LinkPath.toLatin1(), 200, R"({"ok":true,"url":"http://h/c/abc"})")});
    const QString line = registerScheduledRun();
    m_erp.close();
    const QStringList cron = cronEnvironment();
    std::unique_ptr<QProcess> first(startAsCron(line, folder(), cron));
    QElapsedTimer waited;
    waited.start();
    while (!lockHeld() && !first->waitForFinished(5) && waited.elapsed() < 30000) {
    }
    ASSERT_TRUE(lockHeld()) << "the first run never held its lock";
    std::unique_ptr<QProcess> second(startAsCron(line, folder(), cron));
    ASSERT_TRUE(second->waitForFinished(10000)) << "a second start waited for the first";
    EXPECT_EQ(second->exitCode(), LockHeldStatus);

    ASSERT_TRUE(first->waitForFinished(150000)) << "the scheduled run did not end";
    EXPECT_FALSE(lockHeld());
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    const QString err = QString::fromUtf8(first->readAllStandardError());
    EXPECT_EQ(first->exitCode(), 0) << err.toStdString() << errorLog().toStdString();
    // Cron mails standard error: it holds the program's own lines and nothing of Qt's.
    EXPECT_EQ(foreignLines(err), QStringList()) << err.toStdString();
    EXPECT_EQ(QString::fromUtf8(first->readAllStandardOutput()), QStringLiteral("http://catalogos.example/c/abc\n"));
    m_erp.open(SqliteFixture::connectionText(folder(), QStringLiteral("ERP")));
    EXPECT_EQ(count("catalogos"), batch());
    EXPECT_EQ(finished(), batch());
    EXPECT_TRUE(sentFiles().count(QStringLiteral("DEMO011/rubros/Rubro_1.bmp")));
}

// A program started with a relative program folder (EM_TAVELIN_HOME=demo/erp) registers a task that cron, starting
// it in HOME, runs on that same folder: the task finds its files and publishes where the window does.
TEST_F(PublicationRunMariaDb, ATaskRegisteredWithARelativeProgramFolderPublishesUnderCron) {
    m_fake.setAnswers({FakeAnswer(LinkPath.toLatin1(), 200, R"({"ok":true,"url":"http://h/c/abc"})")});
    const QString line = registerScheduledRun(std::nullopt, true);
    m_erp.close();
    std::unique_ptr<QProcess> cron(startAsCron(line, folder(), cronEnvironment()));
    ASSERT_TRUE(cron->waitForFinished(150000)) << "the scheduled run did not end";
    const QString err = QString::fromUtf8(cron->readAllStandardError());
    EXPECT_EQ(cron->exitCode(), 0) << err.toStdString() << errorLog().toStdString();
    EXPECT_EQ(QString::fromUtf8(cron->readAllStandardOutput()), QStringLiteral("http://catalogos.example/c/abc\n"));
    m_erp.open(SqliteFixture::connectionText(folder(), QStringLiteral("ERP")));
    EXPECT_EQ(count("catalogos"), batch());
    EXPECT_EQ(finished(), batch());
}

TEST_F(PublicationRunMariaDb, APriceClassTheErpLacksEndsNonZeroAndKeepsThePublishedLines) {
    m_fake.setAnswers({FakeAnswer(LinkPath.toLatin1(), 200, R"({"ok":true,"url":"http://h/c/abc"})")});
    m_web.execute(QStringLiteral("INSERT INTO catalogos (idCatalogo, idcliente, idArticulo, porc_descuento) VALUES "
                                 "(1, 'DEMO01', 'publicada', '10')"));
    setting("ClasePrecioVenta", "9");
    const Run r = run();
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("El envio del catalogo a la web no termino"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("PRECIO9"), Qt::CaseInsensitive)) << r.err.toStdString();
    EXPECT_TRUE(errorLog().contains(QStringLiteral("PRECIO9"), Qt::CaseInsensitive)) << errorLog().toStdString();
    // The lines published before stay, unchanged; the batch is not marked sent; no article image went.
    Recordset lines = m_web.execute(QStringLiteral("SELECT idArticulo, porc_descuento FROM catalogos"));
    ASSERT_FALSE(lines.eof());
    EXPECT_EQ(lines.field(0).value().toString(), QStringLiteral("publicada"));
    EXPECT_EQ(lines.field(1).value().toString(), QStringLiteral("10"));
    EXPECT_EQ(count("catalogos"), 1);
    EXPECT_EQ(finished(), 0);
    std::set<QString> sent = sentFiles();
    std::erase_if(sent, [](const QString& f) { return f.startsWith(QStringLiteral("logos/")); });
    EXPECT_TRUE(sent.empty());
}

TEST_F(PublicationRunMariaDb, StartedUnattendedByTheCatalogueEditorItPublishesTheEditorsBatch) {
    const QString link = QStringLiteral("/api/public-links/catalogo/tienda/45/15");
    m_fake.setAnswers({FakeAnswer(link.toLatin1(), 200, R"({"ok":true,"url":"http://h/c/quince"})")});
    // The editor's batch of catalogue 15: one line, from no price list (rebuilt from one, it would be another).
    erp(QStringLiteral("INSERT INTO V_MV_INSERT (IdInsert, FINALIZADO, IdLista, IdArticulo, DescripcionArticulo, "
                       "PRECIO) SELECT 15, 0, '', IdArticulo, 'Elegido en el editor', 123 FROM V_MA_ARTICULOS WHERE "
                       "IdArticulo = (SELECT MIN(IdArticulo) FROM V_MA_ARTICULOS)"));
    m_parametro = QStringLiteral("15|EsDesdeCatalogo|AUTOMATICO");
    const Run r = run();
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString() << errorLog().toStdString();
    EXPECT_EQ(r.out, QStringLiteral("http://catalogos.example/c/quince\n"));
    EXPECT_EQ(erpNumber("SELECT COUNT(*) FROM V_MV_INSERT WHERE IdInsert = 15"), 1);
    EXPECT_EQ(erpNumber("SELECT COUNT(*) FROM V_MV_INSERT WHERE IdInsert = 15 AND FINALIZADO = 1"), 1);
    Recordset lines =
        m_web.execute(QStringLiteral("SELECT descripcion, precio + 0E0 FROM catalogos WHERE idCatalogo = 15"));
    ASSERT_FALSE(lines.eof());
    EXPECT_EQ(lines.field(0).value().toString(), QStringLiteral("Elegido en el editor"));
    EXPECT_EQ(lines.field(1).value().toString(), QStringLiteral("123"));
    EXPECT_EQ(count("catalogos"), 1);
}

TEST_F(PublicationRunMariaDb, ANulInAnArticleTextLeavesTheOtherRowsPublishing) {
    m_fake.setAnswers({FakeAnswer(LinkPath.toLatin1(), 200, R"({"ok":true,"url":"http://h/c/abc"})")});
    // One description the batch copies from the price list, one the web lines read from the article itself.
    const auto pricedCode = [this](const char* order) {
        return m_erp
            .execute(QStringLiteral("SELECT LTRIM(%1(p.IdArticulo)) FROM V_MA_PRECIOS p JOIN V_MA_ARTICULOS a ON "
                                    "a.IdArticulo = p.IdArticulo WHERE p.IdLista = '   1' AND p.precio1 > 0")
                         .arg(QLatin1String(order)))
            .field(0)
            .value()
            .toString();
    };
    // The sample's codes hold quotes: doubled in the statements below.
    const auto quoted = [](QString code) { return code.replace(u'\'', QStringLiteral("''")); };
    const QString listed = pricedCode("MIN"), own = pricedCode("MAX");
    erp(QStringLiteral("UPDATE V_MA_PRECIOS SET DescripcionArticulo = 'Tuerca' || char(0) || ' 3/8' WHERE "
                       "LTRIM(IdArticulo) = '%1'")
            .arg(quoted(listed)));
    erp(QStringLiteral("UPDATE V_MA_PRECIOS SET DescripcionArticulo = '' WHERE LTRIM(IdArticulo) = '%1'")
            .arg(quoted(own)));
    erp(QStringLiteral("UPDATE V_MA_ARTICULOS SET Descripcion = 'Arandela' || char(0) WHERE LTRIM(IdArticulo) = '%1'")
            .arg(quoted(own)));

    const Run r = run();
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString() << errorLog().toStdString();
    EXPECT_GT(batch(), 10);
    EXPECT_EQ(count("catalogos"), batch());
    EXPECT_EQ(finished(), batch());
    const auto description = [&](const QString& code) {
        Recordset rs =
            m_web.execute(QStringLiteral("SELECT descripcion FROM catalogos WHERE idCatalogo = 1 AND idArticulo = '%1'")
                              .arg(quoted(code)));
        return rs.eof() ? QStringLiteral("<no line>") : rs.field(0).value().toString();
    };
    EXPECT_EQ(description(listed), QStringLiteral("Tuerca 3/8"));
    EXPECT_EQ(description(own), QStringLiteral("Arandela"));
    EXPECT_TRUE(errorLog().contains(QStringLiteral("V_MV_INSERT ") + listed)) << errorLog().toStdString();
    EXPECT_TRUE(errorLog().contains(QStringLiteral("catalogos ") + own)) << errorLog().toStdString();
}

// An FTP server that stops taking an image's bytes once this computer has handed it the last one (the rest queued
// here, in its send queue) is given up as any server that takes nothing for the pause limit: each try of the image
// costs that limit, not the time the queued bytes would take at the minimum rate. The run ends non-zero, the image
// stays marked, and the reason names the time waited.
TEST_F(PublicationRunMariaDb, AnFtpServerThatStopsAfterTheLastByteIsHandedOverIsGivenUpAfterThePauseLimit) {
    m_fake.setAnswers({FakeAnswer(LinkPath.toLatin1(), 200, R"({"ok":true,"url":"http://h/c/abc"})")});
    const std::set<QString> changed = changedThumbnails();
    ASSERT_GE(changed.size(), 2u);
    const QString big = *changed.begin();
    // The server's kernel takes half a megabyte ahead of what it read; this computer queues the rest of the image.
    writeFile(path("ImagenesWeb/thumbs3/") + big, QByteArray(3 * 1024 * 1024, 'x'));
    OwnFtpServer::Options options;
    options.throttle = 512 * 1024;
    options.stopAfter = 1024 * 1024;
    OwnFtpServer own(options);
    setting("SHOPCART_USER", own.server().user);
    setting("SHOPCART_PASS", own.server().password);
    QFile conf(path("EM_Tavelin.conf"));
    ASSERT_TRUE(conf.open(QIODevice::Append));
    // At a kilobyte a second, what stays queued here would hold each try for some 25 minutes.
    conf.write("FtpStallSeconds=\"2\"\nFtpMinimumRate=\"1\"\n");
    conf.close();

    Run r;
    {
        const TestDeadline bounded(120s);
        r = run(std::nullopt, own.server().port);
    }
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_EQ(count("catalogos"), batch());
    EXPECT_EQ(marked({big}), 1);
    const QString log = errorLog();
    const QRegularExpressionMatchIterator tries =
        QRegularExpression(QRegularExpression::escape(big + QStringLiteral(": fallo en el servidor FTP")) +
                           QStringLiteral(".*se entrego cada byte del archivo, y el servidor no dijo nada del archivo "
                                          "entero en los (\\d+) ms esperados desde entonces; no tomo ninguno de "
                                          "los \\d+ bytes que aun esperaban aqui durante 2000 ms"))
            .globalMatch(log);
    ASSERT_TRUE(tries.hasNext()) << log.toStdString();
    for (QRegularExpressionMatchIterator it = tries; it.hasNext();) {
        // The server read for a second or two after the last byte was handed over, then nothing for the pause limit,
        // looked at about once a second.
        const qint64 waited = it.next().captured(1).toLongLong();
        EXPECT_GE(waited, 2000);
        EXPECT_LE(waited, 5 * 2000) << log.toStdString();
    }
    EXPECT_FALSE(log.contains(own.server().password));
}

// A scheduled publication whose FTP server stops answering (SIGSTOP: connections are taken, nothing is said)
// waits once for it and ends on its own, non-zero, with the reason on standard error and in KXERR.LOG, every
// image it could not send named there, and its lock let go.
TEST_F(PublicationRunMariaDb, AScheduledRunWhoseFtpServerStopsAnsweringEndsWithItsReason) {
    m_fake.setAnswers({FakeAnswer(LinkPath.toLatin1(), 200, R"({"ok":true,"url":"http://h/c/abc"})")});
    const std::set<QString> changed = changedThumbnails();
    ASSERT_GE(changed.size(), 2u);
    OwnFtpServer stopped;
    setting("SHOPCART_USER", stopped.server().user);
    setting("SHOPCART_PASS", stopped.server().password);
    // Without the logo the rows go out whole and the run goes on to the images and the categories.
    const QString logo = path("ImagenesWeb/thumbs3/logo.bmp");
    ASSERT_TRUE(QFile::rename(logo, logo + QStringLiteral(".aside")));
    QFile conf(path("EM_Tavelin.conf"));
    ASSERT_TRUE(conf.open(QIODevice::Append));
    conf.write("FtpStallSeconds=\"2\"\n");
    conf.close();
    const QString line = registerScheduledRun(stopped.server().port);
    m_erp.close();
    stopped.pause();

    std::unique_ptr<QProcess> cron(startAsCron(line, folder(), cronEnvironment()));
    {
        // One wait per image job (the article images and each category) would not fit.
        const TestDeadline bounded(30s);
        EXPECT_TRUE(cron->waitForFinished(29000)) << "the scheduled run did not end";
    }
    stopped.resume();
    EXPECT_FALSE(lockHeld());
    EXPECT_EQ(cron->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cron->exitCode(), 1);
    const QString err = QString::fromUtf8(cron->readAllStandardError());
    const QString log = errorLog();
    EXPECT_TRUE(err.contains(u"no responde")) << err.toStdString();
    EXPECT_TRUE(log.contains(u"no responde")) << log.toStdString();
    // The run's reason speaks the operator's words, each step's failure once; the server's detail is in the log.
    const QStringList lines = err.split(u'\n');
    const auto reason = std::find_if(lines.rbegin(), lines.rend(),
                                     [](const QString& l) { return l.contains(u"(estado de salida 1)"); });
    ASSERT_NE(reason, lines.rend()) << err.toStdString();
    EXPECT_TRUE(reason->contains(u"No se subieron las imagenes de los rubros: ")) << reason->toStdString();
    EXPECT_EQ(reason->count(u"no respondio a tiempo"), 2) << "the thumbnails' and the categories'";
    EXPECT_FALSE(reason->contains(u"answer")) << reason->toStdString();
    EXPECT_TRUE(reason->contains(u"KXERR.LOG")) << reason->toStdString();
    m_erp.open(SqliteFixture::connectionText(folder(), QStringLiteral("ERP")));
    EXPECT_EQ(marked(changed), long(changed.size()));
    for (const QString& name : changed) {
        EXPECT_TRUE(log.contains(name + QStringLiteral(": fallo en el servidor FTP"))) << name.toStdString();
        EXPECT_TRUE(err.contains(name)) << name.toStdString();
    }
    EXPECT_FALSE(log.contains(stopped.server().password));
    EXPECT_FALSE(err.contains(stopped.server().password));
}

} // namespace
