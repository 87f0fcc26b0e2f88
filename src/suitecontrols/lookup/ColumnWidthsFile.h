#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <vector>

/// The saved column widths of the list lookups, "CONSULTASLEN.KLB" in the program folder: one line per
/// table, the table's key and its widths in twips, each followed by "|", both double-quoted and separated
/// by a comma ("V_MA_CLIENTES","1440|2880|1200|"). Keys compare without regard to letter case.
class ColumnWidthsFile {
public:
    static constexpr const char* FileName = "CONSULTASLEN.KLB";
    static constexpr const char* RewriteName = "CONSULTASLEN.AUX";

    struct Record {
        QString key;
        QString widths;
    };

    /// The file in the program folder, found without regard to letter case.
    static QString path();
    /// Its records in order; nothing when the file does not exist or cannot be read. Read as UTF-8, or
    /// Windows-1252 when the bytes are not UTF-8.
    static std::optional<std::vector<Record>> read(const QString& path);
    /// The widths to apply, in order, for the first `columns` columns of `key` (0-based column, width):
    /// every matching record applies again over the earlier ones. A record with fewer widths than
    /// columns ends the reading after its leading widths.
    static std::vector<std::pair<int, double>> widthsFor(const std::vector<Record>& records, const QString& key,
                                                         int columns);
    /// Saves `widths` for `key` as the file's last record, keeping the records of every other key in their
    /// order. The whole file is written to "CONSULTASLEN.AUX" first and then renamed over
    /// "CONSULTASLEN.KLB", so a failed save leaves the old file as it was. Raises RuntimeError on failure.
    static void save(const QString& folder, const QString& key, const std::vector<int>& widths);
};
