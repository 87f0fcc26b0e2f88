// Writes 100,000 rows through the database layer into the test MariaDB (AddNew + UpdateBatch, bound
// parameters, one transaction) and reads them back into a recordset; then does the same work with the
// `mariadb` command-line client (a multi-row INSERT file, and a SELECT to /dev/null) and prints both.
// Needs the EM_TAVELIN_TEST_MYSQL_* variables that scripts/servers.sh exports (scripts/bench.sh sets
// everything up).
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/RuntimeError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Connection settings taken from the EM_TAVELIN_TEST_MYSQL_* variables; a port of 0 stays when the
// variable is missing, and main stops on that.
struct Server {
    QString host, user, password, database;
    int port = 0;
};

QString table() {
    return QStringLiteral("bench_rows");
}

// Each name carries a non-ASCII letter and a single quote, so the bound parameters and the escaped
// literals of the SQL file must both carry them intact.
QString rowName(int i) {
    return QStringLiteral("Artículo de prueba número %1 con 'comillas'").arg(i);
}

// Returns the client's wall time in seconds, process start included, or -1 when it fails to finish
// within 600,000 ms (ten minutes) or exits non-zero. The password travels in MYSQL_PWD.
double runClient(const Server& s, const QStringList& args, const QString& inputFile, const QString& outputFile) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), s.password); // not on the command line
    p.setProcessEnvironment(env);
    if (!inputFile.isEmpty())
        p.setStandardInputFile(inputFile);
    // With no output file, the client's stdout is discarded rather than buffered in this process,
    // so the read test only pays for producing the rows.
    p.setStandardOutputFile(outputFile.isEmpty() ? QProcess::nullDevice() : outputFile);
    // --no-defaults keeps option files from changing the connection; the database comes last, and
    // any extra arguments such as -e follow it.
    QStringList all{QStringLiteral("--no-defaults"), QStringLiteral("-h"), s.host, QStringLiteral("-P"),
                    QString::number(s.port),         QStringLiteral("-u"), s.user, s.database};
    all += args;
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("mariadb"), all);
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        fprintf(stderr, "mariadb client failed: %s\n", p.readAllStandardError().constData());
        return -1;
    }
    return t.nsecsElapsed() / 1e9;
}

// Rates are rows divided by seconds, and the last figure is layer time over client time. For
// example, 100,000 rows in 2 s against 1 s print 50000 and 100000 rows/s and 2.00x.
void report(const char* what, long rows, double layer, double client) {
    printf("%-8s layer %9.0f rows/s (%6.3f s)   mariadb client %9.0f rows/s (%6.3f s)   layer/client time %.2fx\n",
           what, rows / layer, layer, rows / client, client, layer / client);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Server s;
    s.host = qEnvironmentVariable("EM_TAVELIN_TEST_MYSQL_HOST", QStringLiteral("127.0.0.1"));
    s.port = qEnvironmentVariableIntValue("EM_TAVELIN_TEST_MYSQL_PORT");
    s.user = qEnvironmentVariable("EM_TAVELIN_TEST_MYSQL_USER");
    s.password = qEnvironmentVariable("EM_TAVELIN_TEST_MYSQL_PASSWORD");
    s.database = qEnvironmentVariable("EM_TAVELIN_TEST_MYSQL_DB");
    // An optional first argument replaces the default of 100,000 rows.
    const long rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toLong() : 100000;
    if (s.port <= 0 || s.user.isEmpty()) {
        fprintf(stderr, "bench_recordset: EM_TAVELIN_TEST_MYSQL_* not set; run scripts/bench.sh\n");
        return 2;
    }
    const QString text =
        QStringLiteral("DRIVER={MySQL ODBC 3.51 Driver};SERVER=%1;PORT=%2;DATABASE=%3;USER=%4;PASSWORD={%5};OPTION=3;")
            .arg(s.host)
            .arg(s.port)
            .arg(s.database, s.user, s.password);
    // Row i gets base plus i seconds, so row 1 is 08:00:01; the SQL file uses the same formula.
    const QDateTime base(QDate(2024, 1, 1), QTime(8, 0));
    try {
        Connection cn;
        cn.open(text);
        // Both write tests call this so each starts on an empty table.
        auto recreate = [&] {
            cn.execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table()));
            cn.execute(
                QStringLiteral("CREATE TABLE %1 (id INT NOT NULL PRIMARY KEY, codigo VARCHAR(20) NOT NULL, nombre "
                               "VARCHAR(100), precio DECIMAL(19,4), alta DATETIME, cantidad DOUBLE) ENGINE=InnoDB")
                    .arg(table()));
        };

        // ---- the layer: write ----
        // The values are made first, as the client's file is: the timing is the layer's work alone.
        std::vector<QString> codes, names;
        std::vector<QDateTime> dates;
        codes.reserve(rows);
        names.reserve(rows);
        dates.reserve(rows);
        for (long i = 1; i <= rows; ++i) {
            // The code is padded to ten characters, so 42 becomes eight spaces and then "42".
            codes.push_back(QString::number(i).rightJustified(10, u' '));
            names.push_back(rowName(i));
            dates.push_back(base.addSecs(i));
        }
        recreate();
        QElapsedTimer t;
        t.start();
        cn.beginTrans();
        Recordset rs;
        // The always-false WHERE yields an empty recordset that still has the table's columns for
        // addNew. Batch-optimistic locking keeps the new rows pending until updateBatch.
        rs.open(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table()), cn, ado::OpenDynamic,
                ado::LockBatchOptimistic);
        for (long i = 1; i <= rows; ++i) {
            rs.addNew();
            rs["id"] = Variant(i);
            rs["codigo"] = Variant(codes[i - 1]);
            rs["nombre"] = Variant(names[i - 1]);
            // For i = 10,000, this gives 123,450,000 mod 100,000,000 = 23,450,000. The SQL file
            // builds the same value, so both loads store the same data.
            rs["precio"] = Variant(Currency::fromScaled(i * 12345 % 100000000));
            rs["alta"] = Variant(dates[i - 1]);
            rs["cantidad"] = Variant(i / 8.0);
        }
        // The timing covers sending every pending row and the commit.
        rs.updateBatch();
        cn.commitTrans();
        const double layerWrite = t.nsecsElapsed() / 1e9;
        rs.close();

        // ---- the layer: read ----
        t.restart();
        Recordset back;
        back.open(QStringLiteral("SELECT * FROM %1").arg(table()), cn);
        long seen = 0;
        for (; !back.eof(); back.moveNext())
            seen += back["id"].value().toInt64() > 0;
        const double layerRead = t.nsecsElapsed() / 1e9;
        // Both the recordset's own count and the rows walked must match the number written.
        if (back.recordCount() != rows || seen != rows) {
            fprintf(stderr, "read %ld rows, expected %ld\n", seen, rows);
            return 1;
        }

        // ---- the client: the same rows as a multi-row INSERT file ----
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("rows.sql"));
        {
            QFile f(file);
            if (!f.open(QIODevice::WriteOnly))
                return 1;
            f.write("START TRANSACTION;\n");
            for (long i = 1; i <= rows; ++i) {
                const bool first = (i - 1) % 1000 == 0;
                if (first)
                    f.write(QStringLiteral("INSERT INTO %1 (id, codigo, nombre, precio, alta, cantidad) VALUES\n")
                                .arg(table())
                                .toUtf8());
                QString name = rowName(i);
                // Backslashes are doubled because MariaDB treats them as escapes in string
                // literals by default, and quotes are doubled to stay inside the literal.
                name.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("''"));
                f.write(QStringLiteral("(%1,'%2','%3',%4,'%5',%6)")
                            .arg(i)
                            .arg(QString::number(i).rightJustified(10, u' '), name,
                                 Currency::fromScaled(i * 12345 % 100000000).toString(),
                                 base.addSecs(i).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                            .arg(i / 8.0, 0, 'g', 17)
                            .toUtf8());
                f.write(i % 1000 == 0 || i == rows ? ";\n" : ",\n");
            }
            f.write("COMMIT;\n");
        }
        // The table is emptied again so the client loads into the same empty state the layer had.
        recreate();
        const double clientWrite = runClient(s, {}, file, QString());
        const double clientRead =
            runClient(s, {QStringLiteral("-e"), QStringLiteral("SELECT * FROM %1").arg(table())}, QString(), QString());
        // Counting through the layer checks the client's load before the client's times are used.
        Recordset count = cn.execute(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(table()));
        if (count["n"].value().toInt64() != rows) {
            fprintf(stderr, "the client loaded %lld rows\n", static_cast<long long>(count["n"].value().toInt64()));
            return 1;
        }
        cn.execute(QStringLiteral("DROP TABLE %1").arg(table()));
        if (clientWrite < 0 || clientRead < 0)
            return 1;

        printf("%ld rows, MariaDB on %s:%d\n", rows, qPrintable(s.host), s.port);
        report("write", rows, layerWrite, clientWrite);
        report("read", rows, layerRead, clientRead);
        return 0;
    } catch (const RuntimeError& e) {
        fprintf(stderr, "bench_recordset: (%d) %s\n", e.number(), qPrintable(e.description()));
        return 1;
    }
}
