#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

/// One lookup definition: the caption of the lookup, the table or view it reads, its columns (each
/// preceded by "|", the last one followed by one too) and an extra condition.
struct LookupDefinition {
    QString titulo;
    QString tabla;
    QString campos;
    QString condicion;
};

/// The lookup definition file "consultas.klb": fixed-length records of 1202 bytes, no header, each four
/// blank-padded texts in Windows-1252 (one byte per character, so the widths hold) and CR LF.
class LookupDefinitionFile {
public:
    static constexpr int RecordLength = 1202;
    static constexpr int TituloWidth = 100;
    static constexpr int TablaWidth = 100;
    static constexpr int CamposWidth = 500;
    static constexpr int CondicionWidth = 500;

    /// The bytes of one record: each text padded with blanks to its width (a longer one cut), then CR LF.
    static QByteArray encode(const LookupDefinition& definition);
    /// One record's fields as stored, padding included.
    static LookupDefinition decode(const QByteArray& record);

    /// Every whole record of the file, in order; a partial record at the end is no record. Nothing when
    /// the file cannot be read.
    static std::optional<std::vector<LookupDefinition>> read(const QString& path);
    /// The first record for `table`: its table field, with any NUL characters read as "ÿ" (as the suite's
    /// readers always have) and trimmed, equals `table` trimmed, letter case ignored. The record comes back
    /// with that treatment applied to its table and condition fields.
    static std::optional<LookupDefinition> find(const std::vector<LookupDefinition>& records, const QString& table);
};
