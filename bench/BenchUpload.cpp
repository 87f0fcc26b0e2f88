// The web shop upload at full size: a full run of the sample ERP (20,000 articles unless told) into the
// private MariaDB, side by side with the same rows loaded by the `mariadb` client from a SQL file, and
// with the same rows sent as one autocommit INSERT per row (how the upload was first written). Needs the
// EM_TAVELIN_TEST_MYSQL_* variables that scripts/servers.sh exports (scripts/bench.sh sets everything up).
#include "SampleErp.h"

#include "core/ConfigStore.h"
#include "db/DB_Dll.h"
#include "platform/prompt/Prompter.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/RuntimeError.h"
#include "publisher/EnviarCatalogoWeb.h"
#include "publisher/VRLMySQLConexion.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

struct Server {
    QString host, user, password;
    int port = 0;
};

const QStringList Tables{QStringLiteral("rubros"), QStringLiteral("clientes"), QStringLiteral("articulos"),
                         QStringLiteral("precios")};
const QString Database = QStringLiteral("em_tavelin_bench_upload");
/// Each of (a) and (b) is timed this many times and the best time counts: other work on the machine only
/// ever adds time.
constexpr int Repeats = 3;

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

long rows(Connection& cn) {
    long total = 0;
    for (const QString& t : Tables) {
        Recordset rs = cn.execute(QStringLiteral("SELECT COUNT(*) AS n FROM ") + t);
        total += rs.value(QStringLiteral("n")).toInt32();
    }
    return total;
}

void empty(Connection& cn) {
    for (const QString& t : Tables)
        cn.execute(QStringLiteral("TRUNCATE TABLE ") + t);
}

double seconds(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int articles = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20000;
    Server s;
    s.host = qEnvironmentVariable("EM_TAVELIN_TEST_MYSQL_HOST", QStringLiteral("127.0.0.1"));
    s.port = qEnvironmentVariableIntValue("EM_TAVELIN_TEST_MYSQL_PORT");
    s.user = qEnvironmentVariable("EM_TAVELIN_TEST_MYSQL_USER");
    s.password = qEnvironmentVariable("EM_TAVELIN_TEST_MYSQL_PASSWORD");
    if (s.port <= 0 || s.user.isEmpty() || articles < 1) {
        fprintf(stderr,
                "bench_upload: EM_TAVELIN_TEST_MYSQL_* not set, or a bad article count; run scripts/bench.sh\n");
        return 2;
    }
    QTemporaryDir dir;
    qputenv("EM_TAVELIN_HOME", QFile::encodeName(dir.path()));
    qputenv("TMPDIR", QFile::encodeName(dir.path()));
    qputenv("EM_TAVELIN_MYSQL_PORT", QByteArray::number(s.port));
    Prompter::seam().install(std::make_unique<UnattendedPrompter>()); // any box would end the run: it must not come
    try {
        QElapsedTimer t;
        t.start();
        SampleErp::Options o;
        o.articles = articles;
        SampleErp::create(dir.filePath(QStringLiteral("ERP.sqlite")), o);
        const double made = seconds(t);
        DB_Dll& db = gDB();
        db.gServidor = QStringLiteral("sqlite:") + dir.path();
        db.gDBName = QStringLiteral("ERP");
        db.OpenServerADODB(false, ado::UseClient,
                           QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite:%1;Database=ERP;").arg(dir.path()), false,
                           false);
        if (!db.gOpenFlag)
            return 1;

        Connection web;
        web.open(QStringLiteral("DRIVER={MySQL ODBC 3.51 Driver};SERVER=%1;PORT=%2;UID=%3;PWD={%4};OPTION=3;")
                     .arg(s.host)
                     .arg(s.port)
                     .arg(s.user, s.password));
        web.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + Database);
        web.execute(QStringLiteral("CREATE DATABASE ") + Database + QStringLiteral(" CHARACTER SET utf8mb4"));
        web.setDefaultDatabase(Database);
        QFile schema(QStringLiteral(EM_TAVELIN_WEB_SCHEMA));
        if (!schema.open(QIODevice::ReadOnly))
            return 1;
        web.execute(QString::fromUtf8(schema.readAll()));

        // ---- (a) the upload run, into empty tables; best of a few, as the machine may be busy ----
        if (!AbrirConexionMySQL(s.host, Database, s.user, s.password))
            return 1;
        std::vector<double> a, b;
        long sent = 0;
        for (int i = 0; i < Repeats; ++i) {
            empty(web);
            QString list;
            t.restart();
            const UploadOutcome outcome = EnviarCatalogoWeb(QString(), nullptr, QString(), 0, list);
            a.push_back(seconds(t));
            if (outcome != UploadOutcome::Finished) {
                fprintf(stderr, "bench_upload: the run did not finish (see %s/KXERR.LOG)\n", qPrintable(dir.path()));
                return 1;
            }
            if (i > 0 && rows(web) != sent) {
                fprintf(stderr, "bench_upload: a run sent %ld rows, not %ld\n", rows(web), sent);
                return 1;
            }
            sent = rows(web);
        }
        printf("sample ERP: %d articles, made in %.2f s; a full run sends %ld rows:", articles, made, sent);
        for (const QString& tb : Tables) {
            Recordset rs = web.execute(QStringLiteral("SELECT COUNT(*) AS n FROM ") + tb);
            printf(" %s %d", qPrintable(tb), rs.value(QStringLiteral("n")).toInt32());
        }
        printf("\n");

        // The same rows as SQL files: multi-row INSERTs, one transaction per table (b); one INSERT per row (c).
        const QString multi = dir.filePath(QStringLiteral("rows.sql"));
        const QString single = dir.filePath(QStringLiteral("single.sql"));
        const QStringList dump{QStringLiteral("--no-create-info"),    QStringLiteral("--skip-add-locks"),
                               QStringLiteral("--skip-disable-keys"), QStringLiteral("--skip-comments"),
                               QStringLiteral("--skip-tz-utc"),       Database};
        if (!runClient(s, QStringLiteral("mariadb-dump"),
                       QStringList{QStringLiteral("--no-autocommit")} + dump + Tables, QString(), multi) ||
            !runClient(s, QStringLiteral("mariadb-dump"),
                       QStringList{QStringLiteral("--skip-extended-insert")} + dump + Tables, QString(), single))
            return 1;

        // ---- (a') the run again, replacing the rows it sent ----
        QString list;
        t.restart();
        if (EnviarCatalogoWeb(QString(), nullptr, QString(), 0, list) != UploadOutcome::Finished)
            return 1;
        const double again = seconds(t);

        // ---- (b) the mariadb client loads the file into empty tables ----
        for (int i = 0; i < Repeats; ++i) {
            empty(web);
            t.restart();
            if (!runClient(s, QStringLiteral("mariadb"), {Database}, multi, QString()))
                return 1;
            b.push_back(seconds(t));
            if (rows(web) != sent) {
                fprintf(stderr, "bench_upload: the client loaded %ld rows, not %ld\n", rows(web), sent);
                return 1;
            }
        }

        // ---- (c) one autocommit INSERT per row through the web connection ----
        QStringList inserts;
        {
            QFile f(single);
            if (!f.open(QIODevice::ReadOnly))
                return 1;
            for (const QByteArray& line : f.readAll().split('\n'))
                if (line.startsWith("INSERT INTO"))
                    inserts << QString::fromUtf8(line);
        }
        empty(web);
        Connection& cn = gCnnMySQL();
        t.restart();
        for (const QString& statement : inserts)
            cn.execute(statement);
        const double c = seconds(t);
        const double bestA = *std::min_element(a.begin(), a.end());
        const double bestB = *std::min_element(b.begin(), b.end());
        if (rows(web) != sent) {
            fprintf(stderr, "bench_upload: one by one gave %ld rows, not %ld\n", rows(web), sent);
            return 1;
        }
        // ---- (d) a catalogue run: the shop account and the catalogue's lines, each line with its sale price
        // and taxes looked up (the logo is left out: it would need an FTP server) ----
        QFile::remove(dir.filePath(QStringLiteral("ImagenesWeb/thumbs3/logo.bmp")));
        std::vector<double> d;
        long lines = 0;
        // The settings a publication reads once and hands to the run.
        CatalogueUploadSettings settings;
        settings.accountCode = Cfg(QStringLiteral("FTP_CODIGOCTA"));
        settings.remoteImageFolder = Cfg(QStringLiteral("DIR_WEB_IMG"));
        settings.imageFolder = Cfg(QStringLiteral("SHOPCART_CARPETAIMG"));
        for (int i = 0; i < Repeats; ++i) {
            QString none;
            t.restart();
            if (EnviarCatalogoWeb(QStringLiteral("1"), nullptr, QString(), 0, none, settings) !=
                UploadOutcome::Finished)
                return 1;
            d.push_back(seconds(t));
            Recordset rs = web.execute(QStringLiteral("SELECT COUNT(*) AS n FROM catalogos"));
            lines = rs.value(QStringLiteral("n")).toInt32();
        }
        web.execute(QStringLiteral("DROP DATABASE ") + Database);

        auto times = [](const std::vector<double>& v) {
            QStringList out;
            for (double x : v)
                out << QString::number(x, 'f', 2);
            return out.join(QStringLiteral(", "));
        };
        printf("(a)  the upload run, empty tables            %8.2f s  %9.0f rows/s  (runs: %s)\n", bestA, sent / bestA,
               qPrintable(times(a)));
        printf("(a') the upload run over its previous rows   %8.2f s  %9.0f rows/s\n", again, sent / again);
        printf("(b)  mariadb client, SQL file                %8.2f s  %9.0f rows/s  (runs: %s)\n", bestB, sent / bestB,
               qPrintable(times(b)));
        printf("(c)  one autocommit INSERT per row           %8.2f s  %9.0f rows/s\n", c, sent / c);
        printf("a/b = %.2f (goal at most 1.5)   c/a = %.1f (goal at least 20)   (best times)\n", bestA / bestB,
               c / bestA);
        const double bestD = *std::min_element(d.begin(), d.end());
        printf("(d)  a catalogue run: %ld lines                %8.2f s  %9.0f lines/s  (runs: %s)\n", lines, bestD,
               lines / bestD, qPrintable(times(d)));
        return 0;
    } catch (const RuntimeError& e) {
        fprintf(stderr, "bench_upload: (%d) %s\n", e.number(), qPrintable(e.description()));
        return 1;
    } catch (const std::exception& e) {
        fprintf(stderr, "bench_upload: %s\n", e.what());
        return 1;
    }
}
