/*
 * Builds a sample ERP as two SQLite files in one folder: the caller's file and KX_ESTADISTICAS.
 * create checks the file name and article count, makes the folders, opens both databases, then
 * runs each table group in turn. Groups create tables through erp and statistics, and fill them
 * through insert and insertStatistics. pick gives repeatable choices and scaled sizes tables from
 * the article count.
 */
#include "SampleErp.h"

#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace {

/// Makes an empty file (an empty file is an empty SQLite database) and opens it as the program does.
std::unique_ptr<Connection> createDatabase(const QString& folder, const QString& name) {
    const QString path = folder + u'/' + name + QStringLiteral(".sqlite");
    // Drops any earlier file so each run starts from an empty database.
    QFile::remove(path);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot create " + path.toStdString() + ": " + f.errorString().toStdString());
    f.close();
    auto cn = std::make_unique<Connection>();
    cn->open(QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite:%1;Database=%2;").arg(folder, name));
    // A file made from scratch needs no protection against a crash half-way: it is made again.
    cn->execute(QStringLiteral("PRAGMA synchronous = OFF"));
    return cn;
}

// Spreads the bits of x so that neighbouring inputs give unrelated outputs; the same input always
// gives the same output.
uint64_t splitmix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

} // namespace

SampleErp::SampleErp(const Options& options, const QString& programFolder)
    : m_options(options), m_programFolder(programFolder) {}

SampleErp::~SampleErp() = default;

void SampleErp::create(const QString& file, const Options& options) {
    const QFileInfo info(file);
    // Compared case-insensitively, so "erp.SQLITE" is accepted.
    if (info.suffix().compare(u"sqlite", Qt::CaseInsensitive) != 0)
        throw std::runtime_error("the sample ERP file must end in .sqlite: " + file.toStdString());
    if (options.articles < 1)
        throw std::runtime_error("the sample needs at least one article");
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot create the folder " + folder.toStdString());
    // Trailing slashes are trimmed, but a lone "/" is kept: "/data/prog//" becomes "/data/prog".
    QString programFolder = options.programFolder.isEmpty() ? folder : options.programFolder;
    while (programFolder.size() > 1 && programFolder.endsWith(u'/'))
        programFolder.chop(1);
    if (!QDir().mkpath(programFolder))
        throw std::runtime_error("cannot create the program folder " + programFolder.toStdString());

    SampleErp sample(options, programFolder);
    try {
        // completeBaseName keeps inner dots: "erp.v2.sqlite" opens as erp.v2 in the same folder.
        sample.m_erp = createDatabase(folder, info.completeBaseName());
        sample.m_statistics = createDatabase(folder, QStringLiteral("KX_ESTADISTICAS"));
        // Groups run in the order of sampleTableGroups; a RuntimeError in a group is rethrown as
        // std::runtime_error prefixed with its name, and one from opening the databases without a
        // prefix.
        for (const SampleTableGroup& group : sampleTableGroups()) {
            try {
                group.make(sample);
            } catch (const RuntimeError& e) {
                throw std::runtime_error(std::string(group.name) + ": " + e.description().toStdString());
            }
        }
    } catch (const RuntimeError& e) {
        throw std::runtime_error(e.description().toStdString());
    }
}

// With 1000 articles, scaled(25, 4) is 40; with 50 articles it is 4.
int SampleErp::scaled(int per, int minimum) const {
    return std::max(minimum, m_options.articles / per);
}

void SampleErp::erp(const QString& tsql) {
    m_erp->execute(tsql);
}

void SampleErp::statistics(const QString& tsql) {
    m_statistics->execute(tsql);
}

void SampleErp::insert(const QString& table, const QStringList& columns,
                       const std::vector<std::vector<Variant>>& rows) {
    insertInto(*m_erp, table, columns, rows);
}

void SampleErp::insertStatistics(const QString& table, const QStringList& columns,
                                 const std::vector<std::vector<Variant>>& rows) {
    insertInto(*m_statistics, table, columns, rows);
}

void SampleErp::insertInto(Connection& cn, const QString& table, const QStringList& columns,
                           const std::vector<std::vector<Variant>>& rows) {
    // Empty rows issue no statement and open no transaction.
    if (rows.empty())
        return;
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    cn.beginTrans();
    try {
        // One statement with a ? per column, bound to every row; each row should hold one value
        // per column, in column order.
        cn.executeBound(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                        rows);
        cn.commitTrans();
    } catch (...) {
        // Undoes every row of this call before rethrowing, so a failure leaves none of this call's
        // rows behind.
        cn.rollbackTrans();
        throw;
    }
}

int SampleErp::pick(uint64_t salt, uint64_t i, int n) {
    // Returns 0 to n - 1, and n must be at least 1. The salt is mixed before the XOR, so one i
    // under two salts gives independent choices.
    return static_cast<int>(splitmix(splitmix(salt) ^ i) % static_cast<uint64_t>(n));
}

const std::vector<SampleTableGroup>& sampleTableGroups() {
    // The order of the run: configuration first, then users and access, then catalogue.
    static const std::vector<SampleTableGroup> groups{
        {"configuration", makeConfigurationTables},
        {"users and access", makeAccessTables},
        {"catalogue", makeCatalogueTables},
    };
    return groups;
}
