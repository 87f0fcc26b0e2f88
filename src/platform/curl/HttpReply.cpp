/*
 * Looks up reply headers by name, ignoring letter case, and decodes the body with the charset
 * named in its "Content-Type", else as UTF-8.
 */
#include "HttpReply.h"

#include <QList>
#include <QStringDecoder>

QByteArray HttpReply::header(const QByteArray& name) const {
    for (const HttpHeader& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QByteArray();
}

QString HttpReply::text() const {
    QByteArray charset;
    for (const QByteArray& part : header("Content-Type").split(';')) {
        const QByteArray p = part.trimmed();
        // A size above 8 passes over an empty "charset=". A later charset parameter overrides an
        // earlier one, and surrounding double quotes are dropped.
        if (p.size() > 8 && p.left(8).compare("charset=", Qt::CaseInsensitive) == 0) {
            charset = p.mid(8).trimmed();
            if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
                charset = charset.mid(1, charset.size() - 2);
        }
    }
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        // A charset name Qt does not know leaves the decoder invalid, so the body falls back to
        // UTF-8.
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}
