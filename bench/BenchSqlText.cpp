// How the cost of the SQL text work grows with the size of its input: the script runner's cutting, and the
// SQLite adapter on long expressions, many lines and nested TOP n PERCENT, and a batch of INSERT statements
// with dates run on a SQLite file (the dates take their stored form there, column by column). Each series doubles its
// input and prints time, output size and the process's peak memory; a series stops once one size takes longer than the
// budget (seconds, first argument, default 5) or makes more than 100 M characters, so a cost that explodes shows
// without hanging. Linear work keeps time/size flat from row to row.
#include "db/SqlScript.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/recordset/TsqlToSqliteAndMySql.h"
#include "platform/util/RuntimeError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

namespace {

long peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

/// What one run made: how much came out (characters of text, or rows written) and a count that keeps the work
/// from being dropped.
struct Outcome {
    qsizetype outputChars = 0;
    qsizetype items = 0;
};

void series(const char* title, const char* unit, const std::vector<long>& sizes, double budgetSeconds,
            const std::function<QString(long)>& input, const std::function<Outcome(const QString&)>& work) {
    printf("\n%s\n", title);
    printf("%10s %12s %12s %10s %14s %8s\n", unit, "input chars", "output", "seconds", "ns per char", "peak MB");
    for (long n : sizes) {
        const QString text = input(n);
        QElapsedTimer t;
        t.start();
        const Outcome out = work(text);
        const double seconds = t.nsecsElapsed() / 1e9;
        printf("%10ld %12lld %12lld %10.3f %14.1f %8ld\n", n, static_cast<long long>(text.size()),
               static_cast<long long>(out.outputChars), seconds, seconds * 1e9 / qMax<qsizetype>(text.size(), 1),
               peakMegabytes());
        fflush(stdout);
        if (seconds > budgetSeconds || out.outputChars > 100'000'000) {
            printf("%10s (larger sizes skipped: over the %.0f s budget or 100 M characters)\n", "", budgetSeconds);
            break;
        }
    }
}

Outcome translated(const QString& text) {
    const QString out = TsqlToSqliteAndMySql::toSqlite(text);
    return {out.size(), 1};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const double budget = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 5.0;

    series(
        "Script runner: prepare and cut a script of INSERT statements (CR LF lines)", "statements",
        {1000, 2000, 4000, 8000, 16000, 32000}, budget,
        [](long n) {
            QString s;
            for (long i = 0; i < n; ++i)
                s += QStringLiteral("INSERT INTO T (a, b) VALUES (%1, 'texto %1')\r\n").arg(i);
            return s;
        },
        [](const QString& script) {
            const auto steps = SqlScript::cut(SqlScript::prepare(script));
            qsizetype chars = 0;
            for (const ScriptStep& step : steps)
                chars += step.statement.size();
            return Outcome{chars, static_cast<qsizetype>(steps.size())};
        });

    series(
        "SQLite adapter: nested SELECT TOP 50 PERCENT", "levels", {1, 2, 4, 8, 12, 16, 20, 24, 32, 64, 128}, budget,
        [](long levels) {
            QString s;
            for (long i = 0; i < levels; ++i)
                s += QStringLiteral("SELECT TOP 50 PERCENT * FROM (");
            s += QStringLiteral("SELECT a FROM t ORDER BY a");
            for (long i = 0; i < levels; ++i)
                s += QStringLiteral(") x%1").arg(i);
            return s;
        },
        translated);

    series(
        "SQLite adapter: one expression of N'x'+ terms", "terms", {6250, 12500, 25000, 50000, 100000, 200000}, budget,
        [](long terms) {
            QString s = QStringLiteral("SELECT ");
            for (long i = 0; i < terms; ++i)
                s += QStringLiteral("N'x'+");
            s += QStringLiteral("N'y'");
            return s;
        },
        translated);

    series(
        "SQLite adapter: a batch of statements on separate lines", "lines", {3750, 7500, 15000, 30000, 60000, 120000},
        budget,
        [](long lines) {
            QString s;
            for (long i = 0; i < lines; ++i)
                s += i % 2 ? QStringLiteral("SELECT TOP 1 a FROM dbo.t with(nolock) WHERE b = N'%1'\n").arg(i)
                           : QStringLiteral("UPDATE t SET b = 'x' + RTRIM(b) WHERE a = %1\n").arg(i);
            return s;
        },
        translated);

    series(
        "SQLite adapter: CREATE TABLE with many text columns", "columns", {500, 1000, 2000, 4000, 8000, 16000}, budget,
        [](long columns) {
            QString s = QStringLiteral("CREATE TABLE t (id INT");
            for (long i = 0; i < columns; ++i)
                s += QStringLiteral(", c%1 VARCHAR(20)").arg(i);
            s += u')';
            return s;
        },
        translated);

    QTemporaryDir dir;
    {
        QFile empty(dir.filePath(QStringLiteral("BENCH.sqlite"))); // an empty file is an empty database
        if (!empty.open(QIODevice::WriteOnly))
            return 1;
    }
    Connection cn;
    try {
        cn.open(QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite:%1;Database=BENCH;Connect Timeout=5;").arg(dir.path()));
        cn.execute(QStringLiteral("CREATE TABLE Pedidos (Numero INT, Fecha DATETIME, Nota VARCHAR(20))"));
    } catch (const RuntimeError& e) {
        fprintf(stderr, "bench_sql_text: %s\n", qPrintable(e.description()));
        return 1;
    }
    series(
        "SQLite file: a batch of INSERT statements with a date and a date-shaped text (output: rows written)",
        "statements", {1000, 2000, 4000, 8000, 16000, 32000}, budget,
        [](long n) {
            QString s = QStringLiteral("BEGIN TRANSACTION\r\n");
            for (long i = 0; i < n; ++i)
                s += QStringLiteral("INSERT INTO Pedidos (Numero, Fecha, Nota) VALUES (%1, '20240101 10:30', "
                                    "'20240101 10:30')\r\n")
                         .arg(i);
            return s + QStringLiteral("COMMIT TRANSACTION\r\n");
        },
        [&cn](const QString& batch) {
            long affected = 0;
            cn.execute(QStringLiteral("DELETE FROM Pedidos"));
            cn.execute(batch, &affected);
            return Outcome{affected, affected};
        });
    return 0;
}
