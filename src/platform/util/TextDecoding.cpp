#include "TextDecoding.h"

#include "Windows1252.h"

#include <QStringDecoder>

namespace textcodec {

QString decode(const QByteArray& bytes) {
    QByteArray b = bytes;
    if (b.startsWith("\xEF\xBB\xBF"))
        b.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(b);
    if (!utf8.hasError())
        return text;
    return cp1252::decode(b);
}

QString decodeStored(const char* data, qsizetype size) {
    for (qsizetype i = 0; i < size; ++i)
        if (static_cast<unsigned char>(data[i]) >= 0x80)
            return decode(QByteArray(data, size));
    return QString::fromLatin1(data, size);
}

} // namespace textcodec
