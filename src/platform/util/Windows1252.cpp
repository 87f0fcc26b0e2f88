#include "Windows1252.h"

namespace {
// Windows-1252 is Latin-1 except for the 0x80-0x9F block; the five bytes it leaves undefined stand
// for the C1 controls of the same number, as the system's converter does.
constexpr char16_t HighBlock[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
} // namespace

namespace cp1252 {

QString decode(QByteArrayView bytes) {
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        out += (u >= 0x80 && u <= 0x9F) ? QChar(HighBlock[u - 0x80]) : QChar(u);
    }
    return out;
}

QByteArray encode(QStringView text, char replacement) {
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out += static_cast<char>(u);
            continue;
        }
        char byte = replacement;
        for (int i = 0; i < 32; ++i) {
            if (HighBlock[i] == u) {
                byte = static_cast<char>(0x80 + i);
                break;
            }
        }
        out += byte;
    }
    return out;
}

} // namespace cp1252
