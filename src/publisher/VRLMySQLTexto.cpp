#include "VRLMySQLTexto.h"

#include "platform/korvex/ClsHerramientas.h"
#include "platform/util/TextRules.h"
#include "platform/util/WorkGuard.h"

#include <QFile>

void GrabarArchivoTexto(const QString& archivo, const QString& linea, bool nuevo) {
    QFile f(archivo);
    if (!f.open(QIODevice::WriteOnly | (nuevo ? QIODevice::Truncate : QIODevice::Append)))
        return;
    f.write((linea + QStringLiteral("\r\n")).toUtf8());
    WorkGuard::processEvents();
}

QString CopiarTexto(const QString& texto) {
    QString copia = texto;
    copia.detach();
    return copia;
}

QString NormalizarNombre(const QString& texto) {
    QString s = ClsHerramientas::instance().NormalizarTexto(vb::trim(texto));
    for (const char16_t c : {u'/', u' ', u',', u'.', u'%', u'&', u'@'})
        s.replace(QChar(c), u'_');
    return s;
}
