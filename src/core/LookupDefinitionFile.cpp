/*
 * Stores lookup definitions as fixed-length records of four blank-padded texts followed by CR LF.
 * encode and decode handle the four fields in the same order and with the same widths, so a record
 * written by one is read back by the other. read splits a whole file into such records. find picks
 * one of them by table name.
 */
#include "LookupDefinitionFile.h"

#include "platform/util/TextRules.h"
#include "platform/util/Windows1252.h"

#include <QFile>

namespace {

// Encodes to Windows-1252 first and then cuts by bytes before padding, so the result is always
// exactly `width` bytes; for example, "Clientes" at width 100 is followed by 92 blanks.
QByteArray field(const QString& text, int width) {
    QByteArray bytes = cp1252::encode(text).left(width);
    bytes.append(width - bytes.size(), ' ');
    return bytes;
}

// Turns each U+0000 into U+00FF.
QString nulAsY(QString text) {
    return text.replace(QChar(0), QChar(0xFF));
}

} // namespace

QByteArray LookupDefinitionFile::encode(const LookupDefinition& d) {
    QByteArray record;
    record.reserve(RecordLength);
    record += field(d.titulo, TituloWidth);
    record += field(d.tabla, TablaWidth);
    record += field(d.campos, CamposWidth);
    record += field(d.condicion, CondicionWidth);
    // 100 + 100 + 500 + 500 bytes of fields plus these two make the 1202 of RecordLength.
    record += "\r\n";
    return record;
}

LookupDefinition LookupDefinitionFile::decode(const QByteArray& record) {
    const QByteArrayView r(record);
    int at = 0;
    // Each call takes the next `width` bytes and moves `at` past them, so the calls below must
    // keep encode's field order; the record needs at least 1200 bytes.
    const auto next = [&](int width) {
        const QString text = cp1252::decode(r.sliced(at, width));
        at += width;
        return text;
    };
    LookupDefinition d;
    d.titulo = next(TituloWidth);
    d.tabla = next(TablaWidth);
    d.campos = next(CamposWidth);
    d.condicion = next(CondicionWidth);
    return d;
}

std::optional<std::vector<LookupDefinition>> LookupDefinitionFile::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    std::vector<LookupDefinition> records;
    // Only whole records are taken; for example, 2500 bytes give records at 0 and 1202, and the
    // last 96 bytes are left out.
    for (qsizetype at = 0; at + RecordLength <= bytes.size(); at += RecordLength)
        records.push_back(decode(bytes.mid(at, RecordLength)));
    return records;
}

std::optional<LookupDefinition> LookupDefinitionFile::find(const std::vector<LookupDefinition>& records,
                                                           const QString& table) {
    const QString wanted = vb::trim(table);
    for (const LookupDefinition& r : records) {
        const QString tabla = nulAsY(r.tabla);
        // Both sides are trimmed and the first match wins, so a later duplicate table is never
        // returned.
        if (vb::equals(vb::trim(tabla), wanted)) {
            LookupDefinition found = r;
            found.tabla = tabla;
            found.condicion = nulAsY(r.condicion);
            return found;
        }
    }
    return std::nullopt;
}
