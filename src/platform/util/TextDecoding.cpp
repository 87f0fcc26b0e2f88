#include "TextDecoding.h"

#include "Windows1252.h"

#include <QStringDecoder>

namespace textcodec {

namespace {
// UTF-8 as it stands (a U+FEFF at the start is a character like any other), else Windows-1252.
QString utf8Or1252(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return cp1252::decode(bytes);
}
} // namespace

QString decode(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return utf8Or1252(bytes.sliced(3));
    return utf8Or1252(bytes);
}

QString decodeStored(const char* data, qsizetype size) {
    for (qsizetype i = 0; i < size; ++i)
        if (static_cast<unsigned char>(data[i]) >= 0x80)
            return utf8Or1252(QByteArray::fromRawData(data, size));
    return QString::fromLatin1(data, size);
}

} // namespace textcodec
