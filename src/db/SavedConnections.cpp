/*
 * Reads and appends the saved connections file. read loads the whole text, splits it with fields()
 * into one flat list of values, and groups them five at a time into SavedConnection records; find
 * then picks one by its trimmed key. GrabarBaseEnArchivo checks every value with canSave and
 * encrypts the password. It writes each value through field(), quoting it when it holds a comma,
 * and appends one CR LF line. key, serverPart and portSeparator build the comparison key, leaving
 * the colon of a "sqlite:" server alone.
 */
#include "SavedConnections.h"

#include "platform/korvex/ClsHerramientas.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/TextRules.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr int32_t FileAccessError = 75; // "Path/File access error"

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}
bool isLineEnd(QChar c) {
    return c == u'\r' || c == u'\n';
}

/// Splits the text into its comma-delimited fields.
std::vector<QString> fields(const QString& text) {
    std::vector<QString> out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Starts true so line ends before the first field are skipped; after a field that ended at a
    // line end, more line ends are blank lines and yield no empty field, while two commas in a row
    // do ("a,,b" gives a, "", b).
    bool afterLineEnd = true;
    while (i < n) {
        while (i < n && (isBlank(text[i]) || (afterLineEnd && isLineEnd(text[i]))))
            ++i;
        if (i >= n)
            break;
        QString value;
        if (text[i] == u'"') {
            const qsizetype close = text.indexOf(u'"', i + 1);
            // Without a closing quote the field runs to the end of the text; there is no
            // doubled-quote escape, so the first quote after the opening one closes it.
            value = close < 0 ? text.mid(i + 1) : text.mid(i + 1, close - i - 1);
            i = close < 0 ? n : close + 1;
            while (i < n && text[i] != u',' && !isLineEnd(text[i]))
                ++i; // what follows a closing quote up to the separator is not part of the field
        } else {
            const qsizetype from = i;
            while (i < n && text[i] != u',' && !isLineEnd(text[i]))
                ++i;
            value = text.mid(from, i - from);
            // Leading blanks were already skipped above; only trailing ones are cut here.
            while (!value.isEmpty() && isBlank(value.back()))
                value.chop(1);
        }
        out.push_back(value);
        afterLineEnd = i < n && isLineEnd(text[i]);
        // A CR LF pair is stepped over as one separator, and the ++i below passes the last
        // separator character. Trace "a,b\r\nc": "a" ends at the comma, "b" at CR, i steps over
        // LF, and "c" is the third field.
        if (i < n && text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        ++i;
    }
    return out;
}

/// One field as written: trimmed, and quoted when it holds a comma.
QString field(const QString& value) {
    const QString v = vb::trim(value);
    return v.contains(u',') ? u'"' + v + u'"' : v;
}

} // namespace

namespace SavedConnections {

QString path() {
    return paths::programFile(QString::fromLatin1(FileName));
}

bool isLocalFolder(const QString& servidor) {
    return vb::trim(servidor).startsWith(QStringLiteral("sqlite:"), Qt::CaseInsensitive);
}

qsizetype portSeparator(const QString& servidor) {
    if (isLocalFolder(servidor))
        return -1;
    // For "HOST\INST:1433" this is 9, so serverPart keeps "HOST\INST"; for "sqlite:<folder>" it is
    // -1 and the whole text is kept.
    return servidor.indexOf(u':');
}

QString serverPart(const QString& servidor) {
    // Upper-cased and trimmed before cutting, so " srv:1433 " gives "SRV".
    const QString s = vb::trim(vb::upper(servidor));
    const qsizetype colon = portSeparator(s);
    return colon < 0 ? s : s.left(colon);
}

QString key(const QString& dbName, const QString& servidor) {
    return vb::trim(vb::upper(dbName)) + QStringLiteral(" / ") + serverPart(servidor);
}

std::vector<SavedConnection> read(const QString& file) {
    std::vector<SavedConnection> out;
    if (!QFileInfo(file).isFile())
        return out;
    QString text;
    if (!paths::readTextFile(file, &text))
        throw RuntimeError(FileAccessError, QStringLiteral("Path/File access error: %1").arg(file));
    const std::vector<QString> f = fields(text);
    // A last group with fewer than five fields is padded with empty strings by at: seven fields
    // give two connections, and the second has three empty fields.
    for (size_t i = 0; i < f.size(); i += 5) {
        auto at = [&](size_t k) { return i + k < f.size() ? f[i + k] : QString(); };
        out.push_back({at(0), at(1), at(2), at(3), at(4)});
    }
    return out;
}

std::optional<SavedConnection> find(const std::vector<SavedConnection>& connections, const QString& nombre) {
    const QString wanted = vb::trim(nombre);
    for (const SavedConnection& c : connections) {
        // Both sides are trimmed, but letter case counts, so "A / B" does not match "a / b".
        if (vb::trim(c.clave) == wanted)
            return c;
    }
    return std::nullopt;
}

bool canSave(const QString& value) {
    return !value.contains(u'"') && !value.contains(u'\r') && !value.contains(u'\n');
}

} // namespace SavedConnections

void GrabarBaseEnArchivo(const QString& clave, const QString& dbName, const QString& usuario, const QString& password,
                         const QString& servidor) {
    // All five values are checked before the file is touched, so a rejected value leaves the file
    // as it was.
    for (const QString* v : {&clave, &dbName, &usuario, &password, &servidor}) {
        if (!SavedConnections::canSave(*v))
            throw RuntimeError(
                errnum::InvalidProcedureCall,
                QStringLiteral("Una conexion guardada no puede tener comillas dobles ni saltos de linea."));
    }
    const QString file = SavedConnections::path();
    QString text;
    if (QFileInfo(file).isFile() && !paths::readTextFile(file, &text))
        throw RuntimeError(FileAccessError, QStringLiteral("Path/File access error: %1").arg(file));
    // A missing or empty file counts as ending with a line break.
    const qsizetype lastBreak = text.lastIndexOf(QStringLiteral("\r\n"));
    // The text after the last CR LF: it is non-blank only when the file's last line lacks its line
    // end.
    const QString lastPiece = lastBreak < 0 ? text : text.mid(lastBreak + 2);
    const QString encoded = ClsHerramientas::instance().Codificar(password);

    QString line = field(clave) + u',' + field(dbName) + u',' + field(usuario) + u',' + field(encoded) + u',' +
                   field(servidor) + QStringLiteral("\r\n");
    // fields() treats a lone CR as a line end, so the old last record and the new one stay
    // separate.
    if (!vb::trim(lastPiece).isEmpty())
        line.prepend(u'\r');
    QFile out(file);
    const QByteArray bytes = line.toUtf8();
    // Append mode creates the file when missing; a failed open, a short write or a failed flush
    // raises with Qt's error text.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append) || out.write(bytes) != bytes.size() || !out.flush())
        throw RuntimeError(FileAccessError,
                           QStringLiteral("Path/File access error: %1 (%2)").arg(file, out.errorString()));
}
