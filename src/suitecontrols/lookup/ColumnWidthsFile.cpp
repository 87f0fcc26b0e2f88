/*
 * Reads, queries and rewrites the saved column widths of the list lookups. read splits the file
 * into lines and each line into a key and a widths text through fieldsOf. widthsFor turns a key's
 * widths text into numbered widths. save rebuilds the file from read's records plus the new record
 * and swaps it in through a second file.
 */
#include "ColumnWidthsFile.h"

#include "platform/korvex/ClsHerramientas.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/TextRules.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

/// The fields of one line: double-quoted texts, or bare texts without their blanks, separated by commas.
QStringList fieldsOf(const QString& line) {
    QStringList fields;
    int i = 0;
    // The loop ends once i passes the end: each field moves i past its comma, or to size + 1 when
    // none follows. So "a," gives "a" and an empty field; an unclosed quote takes the rest of the
    // line, and text between a closing quote and the comma is dropped.
    while (i <= line.size()) {
        while (i < line.size() && line[i] == u' ')
            ++i;
        QString value;
        if (i < line.size() && line[i] == u'"') {
            const int close = line.indexOf(u'"', i + 1);
            value = close < 0 ? line.mid(i + 1) : line.mid(i + 1, close - i - 1);
            i = close < 0 ? static_cast<int>(line.size()) : close + 1;
            const int comma = line.indexOf(u',', i);
            i = comma < 0 ? static_cast<int>(line.size()) + 1 : comma + 1;
        } else {
            const int comma = line.indexOf(u',', i);
            value = vb::trim(comma < 0 ? line.mid(i) : line.mid(i, comma - i));
            i = comma < 0 ? static_cast<int>(line.size()) + 1 : comma + 1;
        }
        fields << value;
    }
    return fields;
}

// Every file error carries the PermissionDenied number, with the action, path and reason in its
// text.
RuntimeError fileError(const QString& what, const QString& path, const QString& why) {
    return RuntimeError(errnum::PermissionDenied, what + QStringLiteral(" ") + path + QStringLiteral(": ") + why);
}

} // namespace

QString ColumnWidthsFile::path() {
    return paths::programFile(QString::fromLatin1(FileName));
}

std::optional<std::vector<ColumnWidthsFile::Record>> ColumnWidthsFile::read(const QString& path) {
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QString text;
    if (!paths::readTextFile(path, &text))
        return std::nullopt;
    std::vector<Record> records;
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (vb::trim(line).isEmpty())
            continue;
        const QStringList f = fieldsOf(line);
        // A line with one field gets an empty widths text.
        records.push_back({f.value(0), f.value(1)});
    }
    return records;
}

std::vector<std::pair<int, double>> ColumnWidthsFile::widthsFor(const std::vector<Record>& records, const QString& key,
                                                                int columns) {
    std::vector<std::pair<int, double>> out;
    for (const Record& r : records) {
        if (!vb::equals(r.key, key))
            continue;
        QString rest = r.widths;
        // Widths are read up to each "|": "1440|2880|" with columns 3 yields columns 0 and 1 and
        // then returns at once, so later records of the key are not read.
        for (int i = 0; i < columns; ++i) {
            const int bar = rest.indexOf(u'|');
            if (bar < 0)
                return out; // a short record: the remaining columns keep their widths
            out.emplace_back(i, ClsHerramientas::instance().ValorNumerico(rest.left(bar)).toDouble());
            rest = rest.mid(bar + 1);
        }
    }
    return out;
}

void ColumnWidthsFile::save(const QString& folder, const QString& key, const std::vector<int>& widths) {
    const QString target = paths::findCaseBlind(folder, QString::fromLatin1(FileName));
    const QString rewrite = paths::findCaseBlind(folder, QString::fromLatin1(RewriteName));

    QByteArray content;
    // Quotes inside a key or widths are removed so the line reads back as two quoted fields; lines
    // end in CR LF and are written as UTF-8.
    const auto line = [&content](const QString& k, const QString& w) {
        content += (u'"' + QString(k).remove(u'"') + QStringLiteral("\",\"") + QString(w).remove(u'"') +
                    QStringLiteral("\"\r\n"))
                       .toUtf8();
    };
    if (QFileInfo(target).isFile()) {
        const auto records = read(target);
        // An existing file that cannot be read stops the save before anything is written, so its
        // other records are not lost.
        if (!records)
            throw fileError(QStringLiteral("No se pudo leer"), target, QStringLiteral("lectura fallida"));
        for (const Record& r : *records) {
            if (!vb::equals(r.key, key))
                line(r.key, r.widths);
        }
    }
    QString text;
    for (int w : widths)
        text += QString::number(w) + u'|';
    line(key, text);

    QFile out(rewrite);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw fileError(QStringLiteral("No se pudo crear"), rewrite, out.errorString());
    // The write counts only when every byte went out, the flush worked and fsync succeeded; the
    // error text is taken before close.
    const bool written = out.write(content) == content.size() && out.flush() && ::fsync(out.handle()) == 0;
    const QString why = out.errorString();
    out.close();
    if (!written || out.error() != QFileDevice::NoError) {
        QFile::remove(rewrite);
        throw fileError(QStringLiteral("No se pudo escribir"), rewrite, why);
    }
    // The rename replaces the old file in one step: readers see the old widths or the new ones.
    if (std::rename(QFile::encodeName(rewrite).constData(), QFile::encodeName(target).constData()) != 0) {
        // The error is built before the removal so errno still holds the rename's reason.
        const RuntimeError e =
            fileError(QStringLiteral("No se pudo reemplazar"), target, QString::fromLocal8Bit(std::strerror(errno)));
        QFile::remove(rewrite);
        throw e;
    }
}
