// One publication at full size: the sample ERP (20,000 articles unless told) published as an unattended
// run publishes it, timed by phase (row build, web rows, images, link), with the web rows of the run set
// beside the same rows loaded by the `mariadb` client from a SQL file, each right after the run, and sent
// as one autocommit INSERT per row (which measures the disk's syncs more than anything else). Needs the
// EM_TAVELIN_TEST_MYSQL_* and EM_TAVELIN_TEST_FTP_* variables of scripts/servers.sh (scripts/bench.sh sets everything
// up); the link service is tests/support/http_fake.py.
#include "SampleErp.h"

#include "core/ConfigStore.h"
#include "db/DB_Dll.h"
#include "platform/prompt/Prompter.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/ProgramSettings.h"
#include "platform/util/RunMode.h"
#include "platform/util/RuntimeError.h"
#include "publication/ModeFlags.h"
#include "publication/PublicationRun.h"
#include "publication/PublicationSettings.h"
#include "publisher/BusyBanner.h"
#include "publisher/VRLMySQLConexion.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <map>

namespace {

// The test MariaDB server, used both by the run and by the mariadb clients.
struct Server {
    QString host, user, password;
    int port = 0;
};

// The web database: dropped and made anew before the run, named as the DIR_WEB_IMG setting too,
// and dropped at the end.
const QString Database = QStringLiteral("em_tavelin_bench_publication");
// The tables whose rows are counted and emptied between loads.
const QStringList WebTables{QStringLiteral("cuentas"), QStringLiteral("catalogos")};

double seconds(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e9;
}

/// When each moment of the run was reached, in seconds since it started.
std::map<QString, double> g_moments;
// Started right before the publication, so every moment counts from the start of the run.
QElapsedTimer g_clock;

// Only the first time a moment is reached is kept: a caption shown at 3.1 s and again at 5.0 s
// stays at 3.1 s.
void mark(const QString& moment) {
    if (!g_moments.count(moment))
        g_moments[moment] = seconds(g_clock);
}

/// The banner, silent, noting when the run passes its checkpoints.
class TimingBanner : public BusyBanner {
public:
    // Shows nothing.
    void CartelInicio(const QString&, bool) override {}

protected:
    // The third line's text is the moment's key, so main looks moments up by the exact text the
    // run shows, such as "paso 3".
    void show(const std::optional<QString>&, const std::optional<QString>&,
              const std::optional<QString>& line3) override {
        if (line3)
            mark(*line3);
    }
    void close() override {}
};

/// The run's progress, silent, noting when the rows are built and when the link is asked for (the caption that
/// says the run waits for the link comes right before).
class BenchWindow : public PublicationWindow {
public:
    // Trimmed and matched by prefix, so a caption with spaces around it or text after it still
    // counts.
    void setLblGrabado(const QString& text) override {
        if (text.trimmed().startsWith(QStringLiteral("OBTENIENDO EL ENLACE PUBLICO")))
            mark(QStringLiteral("link asked"));
    }
    void drawPicMsg(double, int, const QString&) override {}
    void setLblInfo(int, const QString&) override {}
    // Every title reaches mark, but only the first is kept.
    void setCatalogueTitle(const QString&) override { mark(QStringLiteral("rows built")); }
};

// Runs a MariaDB client against the test server; --no-defaults keeps option files from being read,
// and the password goes in through MYSQL_PWD. An empty in leaves standard input alone, and an
// empty out discards the output. False on a time-out of 30 minutes or a non-zero exit, with the
// client's error output printed.
bool runClient(const Server& s, const QString& program, const QStringList& args, const QString& in,
               const QString& out) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), s.password); // not on the command line
    p.setProcessEnvironment(env);
    if (!in.isEmpty())
        p.setStandardInputFile(in);
    p.setStandardOutputFile(out.isEmpty() ? QProcess::nullDevice() : out);
    p.start(program, QStringList{QStringLiteral("--no-defaults"), QStringLiteral("-h"), s.host, QStringLiteral("-P"),
                                 QString::number(s.port), QStringLiteral("-u"), s.user} +
                         args);
    if (!p.waitForFinished(1800000) || p.exitCode() != 0) {
        fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        return false;
    }
    return true;
}

// The sum of both tables' row counts.
long rows(Connection& cn) {
    long total = 0;
    for (const QString& t : WebTables)
        total += cn.execute(QStringLiteral("SELECT COUNT(*) AS n FROM ") + t).value(QStringLiteral("n")).toInt32();
    return total;
}

// Empties both tables, so each load starts from none.
void empty(Connection& cn) {
    for (const QString& t : WebTables)
        cn.execute(QStringLiteral("TRUNCATE TABLE ") + t);
}

// Deleting first leaves one row per key, in group DATOS, whatever was there before.
void erpSetting(const QString& key, const QString& value) {
    Connection& cn = gDB().gCnn();
    cn.execute(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = '%1'").arg(key));
    cn.execute(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', '%1', '%2')")
                   .arg(key, value));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A non-numeric argument reads as 0 and is rejected below.
    const int articles = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20000;
    Server s;
    s.host = qEnvironmentVariable("EM_TAVELIN_TEST_MYSQL_HOST", QStringLiteral("127.0.0.1"));
    s.port = qEnvironmentVariableIntValue("EM_TAVELIN_TEST_MYSQL_PORT");
    s.user = qEnvironmentVariable("EM_TAVELIN_TEST_MYSQL_USER");
    s.password = qEnvironmentVariable("EM_TAVELIN_TEST_MYSQL_PASSWORD");
    const int ftpPort = qEnvironmentVariableIntValue("EM_TAVELIN_TEST_FTP_PORT");
    if (s.port <= 0 || s.user.isEmpty() || ftpPort <= 0 || articles < 1) {
        fprintf(stderr, "bench_publication: the servers' variables are not set, or a bad article count; run "
                        "scripts/bench.sh\n");
        return 2;
    }
    QTemporaryDir dir;
    qputenv("EM_TAVELIN_HOME", QFile::encodeName(dir.path()));
    qputenv("TMPDIR", QFile::encodeName(dir.path()));
    // The test servers' ports are handed to the program under its own variable names.
    qputenv("EM_TAVELIN_MYSQL_PORT", QByteArray::number(s.port));
    qputenv("EM_TAVELIN_FTP_PORT", QByteArray::number(ftpPort));
    Prompter::seam().install(std::make_unique<UnattendedPrompter>()); // any box would end the run: it must not come
    runmode::set(RunMode::Unattended);
    // Installed before the run, so every checkpoint the run shows is caught.
    BusyBanner::seam().install(std::make_unique<TimingBanner>());

    // The link service, over https with a certificate of a CA made for the run (the key goes over https only).
    const QString certs = dir.filePath(QStringLiteral("certs"));
    // Makes the CA, the server certificate and its key in certs; any failure ends the benchmark.
    if (QProcess::execute(QStringLiteral("python3"),
                          {QStringLiteral(EM_TAVELIN_HTTP_FAKE), QStringLiteral("--make-certs"), certs}) != 0)
        return 1;
    QProcess fake;
    const QString script = dir.filePath(QStringLiteral("fake.json"));
    {
        QFile f(script);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        // One canned answer for any path that starts with /api/public-links/: ok, with a link.
        f.write(R"([{"path_prefix": "/api/public-links/", "body": "{\"ok\": true, \"url\": \"http://h/c/1\"}"}])");
    }
    fake.start(QStringLiteral("python3"),
               {QStringLiteral(EM_TAVELIN_HTTP_FAKE), QStringLiteral("--script"), script, QStringLiteral("--log"),
                dir.filePath(QStringLiteral("fake.log")), QStringLiteral("--cert"),
                certs + QStringLiteral("/server.pem"), QStringLiteral("--key"), certs + QStringLiteral("/server.key"),
                QStringLiteral("--port-file"), dir.filePath(QStringLiteral("fake.port"))});
    // Waits at most 200 x 50 ms = 10 s for the fake to write its port; if it never does, the open
    // below fails and the benchmark ends.
    for (int i = 0; i < 200 && !QFile::exists(dir.filePath(QStringLiteral("fake.port"))); ++i)
        QThread::msleep(50);
    QFile portFile(dir.filePath(QStringLiteral("fake.port")));
    if (!portFile.open(QIODevice::ReadOnly))
        return 1;
    BenchWindow window;
    const QString linkBase = QStringLiteral("https://127.0.0.1:") + QString::fromLatin1(portFile.readAll().trimmed());
    ProgramSettings::instance().setValue(QStringLiteral("OrvoCoreApiKey"), QStringLiteral("bench"));

    try {
        QElapsedTimer t;
        t.start();
        SampleErp::Options o;
        o.articles = articles;
        // Building the sample ERP is timed apart from the run and printed as "made in".
        SampleErp::create(dir.filePath(QStringLiteral("ERP.sqlite")), o);
        const double made = seconds(t);
        DB_Dll& db = gDB();
        db.gServidor = QStringLiteral("sqlite:") + dir.path();
        db.gDBName = QStringLiteral("ERP");
        // Opens the sample ERP just made in the temporary folder; if it does not open, the
        // benchmark ends.
        db.OpenServerADODB(false, ado::UseClient,
                           QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite:%1;Database=ERP;").arg(dir.path()), false,
                           false);
        if (!db.gOpenFlag)
            return 1;
        // Points the rows whose port is 3306 at the test server and the web database; LTRIM lets a
        // port stored with leading spaces match too.
        db.gCnn().execute(QStringLiteral("UPDATE V_TA_TPV SET Server = '%1', Dbname = '%2', Usuario = '%3', Password = "
                                         "'%4' WHERE LTRIM(Puerto) = '3306'")
                              .arg(s.host, Database, s.user, s.password));
        erpSetting(QStringLiteral("SHOPCART_SERVER"), QStringLiteral("127.0.0.1"));
        erpSetting(QStringLiteral("SHOPCART_USER"), qEnvironmentVariable("EM_TAVELIN_TEST_FTP_USER"));
        erpSetting(QStringLiteral("SHOPCART_PASS"), qEnvironmentVariable("EM_TAVELIN_TEST_FTP_PASSWORD"));
        erpSetting(QStringLiteral("DIR_WEB_IMG"), Database);
        erpSetting(QStringLiteral("CATALOGOS-ConfigurarWeb"), QStringLiteral("SI"));
        // The link route lies under the fake's https address.
        erpSetting(QStringLiteral("CATALOGOS-RutaWeb"), linkBase + QStringLiteral("/bench/45/"));

        Connection web;
        // The password is wrapped in braces, so characters such as ';' inside it do not end the
        // value.
        web.open(QStringLiteral("DRIVER={MySQL ODBC 3.51 Driver};SERVER=%1;PORT=%2;UID=%3;PWD={%4};OPTION=3;")
                     .arg(s.host)
                     .arg(s.port)
                     .arg(s.user, s.password));
        // A fresh web database, with the schema's tables made before the run.
        web.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + Database);
        web.execute(QStringLiteral("CREATE DATABASE ") + Database + QStringLiteral(" CHARACTER SET utf8mb4"));
        web.setDefaultDatabase(Database);
        QFile schema(QStringLiteral(EM_TAVELIN_WEB_SCHEMA));
        if (!schema.open(QIODevice::ReadOnly))
            return 1;
        web.execute(QString::fromUtf8(schema.readAll()));

        // ---- the publication ----
        PublicationSettings settings = loadPublicationSettings(readModeFlags(QStringLiteral("1|AUTOMATICO")));
        // The run trusts the fake's certificate through the CA made for it.
        settings.linkCaFile = certs + QStringLiteral("/ca.pem");
        // Started after all the set-up, so only the publication is timed.
        g_clock.start();
        const PublicationOutcome outcome = publishCatalogue(settings, false, &window);
        // Marked after the call returns, so the link's time runs up to the end of the run.
        mark(QStringLiteral("link obtained"));
        const double total = seconds(g_clock);
        // The fake is stopped before the outcome is looked at, so it is stopped whether or not the
        // run published.
        fake.terminate();
        fake.waitForFinished();
        if (outcome.end != PublicationEnd::Published) {
            fprintf(stderr, "bench_publication: the run did not publish: %s\n", qPrintable(outcome.reason));
            return 1;
        }
        // Rows that reached the web tables, against the rows built for catalogue 1.
        const long sent = rows(web);
        const long built = db.gCnn()
                               .execute(QStringLiteral("SELECT COUNT(*) AS n FROM V_MV_INSERT WHERE IdInsert = 1"))
                               .value(QStringLiteral("n"))
                               .toInt32();

        // The web rows as SQL files: multi-row INSERTs in one transaction (b); one INSERT per row (c).
        const QString multi = dir.filePath(QStringLiteral("rows.sql"));
        const QString single = dir.filePath(QStringLiteral("single.sql"));
        // Data only, with no lock, key or comment lines and no time zone change; the first dump
        // adds --no-autocommit around multi-row INSERTs, the second writes one INSERT per row.
        const QStringList dump{QStringLiteral("--no-create-info"),    QStringLiteral("--skip-add-locks"),
                               QStringLiteral("--skip-disable-keys"), QStringLiteral("--skip-comments"),
                               QStringLiteral("--skip-tz-utc"),       Database};
        if (!runClient(s, QStringLiteral("mariadb-dump"),
                       QStringList{QStringLiteral("--no-autocommit")} + dump + WebTables, QString(), multi) ||
            !runClient(s, QStringLiteral("mariadb-dump"),
                       QStringList{QStringLiteral("--skip-extended-insert")} + dump + WebTables, QString(), single))
            return 1;
        // Emptied before each load, so each loads the same rows the run sent.
        empty(web);
        t.restart();
        if (!runClient(s, QStringLiteral("mariadb"), {Database}, multi, QString()))
            return 1;
        const double b = seconds(t);
        QStringList inserts;
        {
            QFile f(single);
            if (!f.open(QIODevice::ReadOnly))
                return 1;
            // Only the INSERT lines are kept; any other line of the dump is dropped.
            for (const QByteArray& line : f.readAll().split('\n'))
                if (line.startsWith("INSERT INTO"))
                    inserts << QString::fromUtf8(line);
        }
        empty(web);
        t.restart();
        // Sent one at a time, each a statement of its own.
        for (const QString& statement : inserts)
            gCnnMySQL().execute(statement);
        const double c = seconds(t);
        web.execute(QStringLiteral("DROP DATABASE ") + Database);

        // A moment never reached reads as 0 here, because operator[] inserts it.
        const double rowsBuilt = g_moments[QStringLiteral("rows built")];
        // The run passes "paso 2" as the catalogue starts going out and "paso 3" once it is in and the batch is
        // marked finished: the web rows are what lies between the rows built and "paso 3".
        const double webRows = g_moments[QStringLiteral("paso 3")] - rowsBuilt;
        // The images fill the time from "paso 3" until the link is asked for.
        const double images = g_moments[QStringLiteral("link asked")] - g_moments[QStringLiteral("paso 3")];
        const double link = g_moments[QStringLiteral("link obtained")] - g_moments[QStringLiteral("link asked")];
        printf("sample ERP: %d articles, made in %.2f s; catalogue 1: %ld rows built, %ld web rows\n", articles, made,
               built, sent);
        printf("one publication                            %8.2f s\n", total);
        printf("  row build (V_MV_INSERT)                  %8.2f s  %9.0f rows/s\n", rowsBuilt, built / rowsBuilt);
        printf("  (a) web rows (paso 1 and 2; the logo's FTP upload, on loopback, included) %8.2f s  %9.0f rows/s\n",
               webRows, sent / webRows);
        printf("  images (lists, thumbnails, categories)   %8.2f s\n", images);
        printf("  link                                     %8.2f s\n", link);
        printf("(b) mariadb client, SQL file               %8.2f s  %9.0f rows/s\n", b, sent / b);
        printf("(c) one autocommit INSERT per row          %8.2f s  %9.0f rows/s  (the disk's syncs)\n", c, sent / c);
        // For example, web rows in 4.0 s against the client's 3.0 s give a/b = 1.33, within the
        // goal.
        printf("a/b = %.2f (goal at most 1.5)   c/a = %.1f (one sync per row against the run's few; goal at least "
               "20)\n",
               webRows / b, c / webRows);
        return 0;
    } catch (const RuntimeError& e) {
        fprintf(stderr, "bench_publication: (%d) %s\n", e.number(), qPrintable(e.description()));
        return 1;
    } catch (const std::exception& e) {
        fprintf(stderr, "bench_publication: %s\n", e.what());
        return 1;
    }
}
