/*
 * Small text helpers for the publisher: writing one line to a UTF-8 file, either rewriting the
 * file or appending to it, forcing a deep copy of a string, and turning a code into a name usable
 * on the web side.
 */
#include "VRLMySQLTexto.h"

#include "platform/korvex/ClsHerramientas.h"
#include "platform/util/TextRules.h"
#include "platform/util/WorkGuard.h"

#include <QFile>

bool GrabarArchivoTexto(const QString& archivo, const QString& linea, bool nuevo) {
    QFile f(archivo);
    if (!f.open(QIODevice::WriteOnly | (nuevo ? QIODevice::Truncate : QIODevice::Append)))
        return false;
    const QByteArray bytes = (linea + QStringLiteral("\r\n")).toUtf8();
    const bool written = f.write(bytes) == bytes.size() && f.flush();
    WorkGuard::processEvents();
    return written;
}

QString CopiarTexto(const QString& texto) {
    QString copia = texto;
    // detach gives copia its own buffer instead of sharing texto's implicitly shared data.
    copia.detach();
    return copia;
}

QString NormalizarNombre(const QString& texto) {
    QString s = ClsHerramientas::instance().NormalizarTexto(vb::trim(texto));
    for (const char16_t c : {u'/', u' ', u',', u'.', u'%', u'&', u'@'})
        s.replace(QChar(c), u'_');
    return s;
}
