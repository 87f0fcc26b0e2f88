#pragma once

#include "platform/util/Variant.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class Connection;

/// Builds the sample ERP the demo, the tests and the benchmarks publish from: a SQLite file that
/// stands for the ERP's SQL Server database, the statistics database "KX_ESTADISTICAS.sqlite" beside
/// it, and whatever files the program expects in its folder. Every value is derived from the
/// arguments alone, so the same arguments always give the same databases.
///
/// The content comes from table groups (sampleTableGroups()); each group creates its tables and rows
/// through the services of this class. To extend the sample, write a group and add it to that list.
class SampleErp {
public:
    struct Options {
        int articles = 300;      ///< rows of V_MA_ARTICULOS; the other tables scale with it
        bool webStoreRow = true; ///< V_TA_TPV holds the web shop's row (PUERTO '3306')
        QString programFolder;   ///< where program-folder files go; empty: the folder of the file
    };

    /// Creates (or replaces) `file`, which must end in ".sqlite", and KX_ESTADISTICAS.sqlite beside
    /// it. Raises std::runtime_error with the reason when something cannot be made.
    static void create(const QString& file, const Options& options);

    // ---- for the table groups --------------------------------------------------------------------
    const Options& options() const { return m_options; }
    int articles() const { return m_options.articles; }
    /// A count that grows with the article count: articles / per, at least `minimum`.
    int scaled(int per, int minimum) const;
    /// Runs T-SQL on the ERP (DDL or a single statement).
    void erp(const QString& tsql);
    /// Runs T-SQL on the statistics database.
    void statistics(const QString& tsql);
    /// Inserts rows into an ERP table, values bound as parameters (in one transaction).
    void insert(const QString& table, const QStringList& columns, const std::vector<std::vector<Variant>>& rows);
    /// Inserts rows into a statistics table.
    void insertStatistics(const QString& table, const QStringList& columns,
                          const std::vector<std::vector<Variant>>& rows);
    /// The program folder of the sample (ends without "/").
    QString programFolder() const { return m_programFolder; }
    /// A number from 0 to n - 1 that depends only on (salt, i): stable whatever else the sample holds.
    static int pick(uint64_t salt, uint64_t i, int n);

    ~SampleErp();

private:
    SampleErp(const Options& options, const QString& programFolder);
    void insertInto(Connection& cn, const QString& table, const QStringList& columns,
                    const std::vector<std::vector<Variant>>& rows);
    Options m_options;
    QString m_programFolder;
    std::unique_ptr<Connection> m_erp;
    std::unique_ptr<Connection> m_statistics;
};

/// The application users of the sample, with their passwords as typed (the ERP stores them encrypted
/// with the key of the sample's program folder).
struct SampleUser {
    const char* name;
    const char* password;
    bool administrator;
};
inline constexpr SampleUser SampleAdministrator{"SUPERVISOR", "Llave-Maestra-7", true};
inline constexpr SampleUser SamplePlainUser{"VENDEDOR", "Mostrador-42", false};

/// One part of the sample: a name (for messages) and the function that makes its tables and files.
struct SampleTableGroup {
    const char* name;
    void (*make)(SampleErp& sample);
};

/// Every group, in the order they are made.
const std::vector<SampleTableGroup>& sampleTableGroups();

/// The groups (each in a file of its own).
void makeConfigurationTables(SampleErp& sample);
void makeAccessTables(SampleErp& sample);
void makeCatalogueTables(SampleErp& sample);
