#include "JSON.h"

#include "JsonCollection.h"
#include "JsonDictionary.h"
#include "platform/util/RuntimeError.h"

#include <memory>

namespace JSON {
namespace {

const QString CrLf = QStringLiteral("\r\n");

bool atEnd(const ReadState& s) {
    return s.position < 1 || s.position > s.text.size();
}

char16_t current(const ReadState& s) {
    return atEnd(s) ? u'\0' : s.text[s.position - 1].unicode();
}

// The text from the position on, at most `length` characters (all of it for -1).
QString from(const ReadState& s, qsizetype length = -1) {
    if (atEnd(s))
        return QString();
    return s.text.mid(s.position - 1, length);
}

// Appends one line to the error text, within its size limit. `tail` is built only when there is room
// for it, since it may be the whole rest of a long text.
template <class Tail> void addLine(ReadState& s, const QString& head, Tail tail) {
    const qsizetype room = MaxErrorText - s.errorText.size();
    if (room <= 0)
        return;
    QString line = head + tail(room) + CrLf;
    if (line.size() > room) {
        line.truncate(room - CrLf.size());
        line += CrLf;
    }
    s.errorText += line;
}

void addLine(ReadState& s, const QString& line) {
    addLine(s, line, [](qsizetype) { return QString(); });
}

QString positionText(const ReadState& s) {
    return QString::number(s.position);
}

// The rest of the text, but never more than the error text can still take.
auto rest(const ReadState& s) {
    return [&s](qsizetype room) { return from(s, room); };
}
auto next20(const ReadState& s) {
    return [&s](qsizetype) { return from(s, 20); };
}

// Counts one level of nesting for its life. Past the limit the parse stops: the reader that finds it
// raises, so the enclosing reader writes one error line, and every other reader returns what it has.
class NestingLevel {
public:
    explicit NestingLevel(ReadState& s) : m_s(s) {
        if (++m_s.depth > MaxNesting) {
            --m_s.depth;
            m_s.stopped = true;
            throw RuntimeError(28, QStringLiteral("Out of stack space"));
        }
    }
    ~NestingLevel() { --m_s.depth; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;

private:
    ReadState& m_s;
};

bool isNumberCharacter(char16_t c) {
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u'e' || c == u'E';
}

// Up to four hexadecimal digits, stopping at the first other character.
char16_t hexUnit(QStringView four) {
    char16_t v = 0;
    for (QChar ch : four) {
        const char16_t c = ch.unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            break;
        v = static_cast<char16_t>(v * 16 + digit);
    }
    return v;
}

} // namespace

JsonValue LeerJSON(const QString& text, QString* errorText) {
    ReadState s(text);
    JsonValue result;
    try {
        SaltarBlancosJSON(s);
        switch (current(s)) {
        case u'{':
            result = LeerObjetoJSON(s);
            break;
        case u'[':
            result = LeerArregloJSON(s);
            break;
        default:
            s.errorText = QStringLiteral("Invalid JSON");
        }
    } catch (const std::exception& e) {
        // The readers keep their own failures; only a failure of the machine (memory) comes here.
        addLine(s, QString::fromLocal8Bit(e.what()));
        result = JsonValue();
    }
    if (errorText)
        *errorText = s.errorText;
    return result;
}

void SaltarBlancosJSON(ReadState& s) {
    bool pending = false; // a "/" or "*" was just seen
    bool comment = false;
    bool block = false;
    for (; !atEnd(s); ++s.position) {
        switch (current(s)) {
        case u'\r':
        case u'\n':
            if (!block) {
                comment = false;
                pending = false;
            }
            break;
        case u'\t':
        case u' ':
        case u'(':
        case u')':
            break;
        case u'/':
            if (block) {
                if (pending)
                    block = comment = pending = false; // a "*" then "/" closes a block comment
            } else if (pending) {
                comment = true; // "//" starts a line comment
                pending = false;
            } else {
                pending = true;
                comment = false;
            }
            break;
        case u'*':
            if (pending) {
                comment = block = true; // "/*" starts a block comment
                pending = false;
            } else {
                pending = true;
            }
            break;
        default:
            if (!comment)
                return;
        }
    }
}

JsonValue LeerObjetoJSON(ReadState& s) {
    auto object = std::make_shared<JsonDictionary>();
    NestingLevel level(s);
    SaltarBlancosJSON(s);
    if (current(s) != u'{') {
        addLine(s, QStringLiteral("Invalid Object at position ") + positionText(s) + QStringLiteral(" : "), rest(s));
        return JsonValue(object);
    }
    ++s.position;
    while (!s.stopped) {
        SaltarBlancosJSON(s);
        if (current(s) == u'}') {
            ++s.position;
            break;
        }
        if (current(s) == u',') {
            ++s.position;
            SaltarBlancosJSON(s);
            // A trailing comma ends the object as it ends an array: the "}" is read as a value, which
            // fails, rather than as a key.
            if (current(s) == u'}') {
                addLine(s, QStringLiteral("Type mismatch: "), next20(s));
                break;
            }
        } else if (atEnd(s)) {
            addLine(s, QStringLiteral("Missing '}': ") + s.text.right(20));
            break;
        }
        const QString key = LeerClaveJSON(s);
        try {
            JsonValue value = LeerValorJSON(s);
            object->add(key, std::move(value));
        } catch (const RuntimeError& e) {
            addLine(s, e.description() + QStringLiteral(": ") + key);
            break;
        }
    }
    return JsonValue(object);
}

JsonValue LeerArregloJSON(ReadState& s) {
    auto array = std::make_shared<JsonCollection>();
    NestingLevel level(s);
    SaltarBlancosJSON(s);
    if (current(s) != u'[') {
        addLine(s, QStringLiteral("Invalid Array at position ") + positionText(s) + QStringLiteral(" : "), next20(s));
        return JsonValue(array);
    }
    ++s.position;
    while (!s.stopped) {
        SaltarBlancosJSON(s);
        if (current(s) == u']') {
            ++s.position;
            break;
        }
        if (current(s) == u',') {
            ++s.position;
            SaltarBlancosJSON(s);
        } else if (atEnd(s)) {
            addLine(s, QStringLiteral("Missing ']': ") + s.text.right(20));
            break;
        }
        const qsizetype start = s.position;
        try {
            JsonValue item = LeerValorJSON(s);
            // A misspelt true, false or null is left where it stands: reading it again would never end.
            if (s.position == start && !atEnd(s)) {
                addLine(s, QStringLiteral("Invalid item: "), next20(s));
                break;
            }
            array->add(std::move(item));
        } catch (const RuntimeError& e) {
            addLine(s, e.description() + QStringLiteral(": "), next20(s));
            break;
        }
    }
    return JsonValue(array);
}

JsonValue LeerValorJSON(ReadState& s) {
    SaltarBlancosJSON(s);
    switch (current(s)) {
    case u'{':
        return LeerObjetoJSON(s);
    case u'[':
        return LeerArregloJSON(s);
    case u'"':
    case u'\'':
        return LeerCadenaJSON(s);
    case u't':
    case u'f':
        return LeerBooleanoJSON(s);
    case u'n':
        return LeerNuloJSON(s);
    default:
        return LeerNumeroJSON(s);
    }
}

QString LeerCadenaJSON(ReadState& s) {
    SaltarBlancosJSON(s);
    const char16_t quote = current(s);
    ++s.position;
    QString out;
    while (!atEnd(s)) {
        const char16_t c = current(s);
        if (c == u'\\') {
            ++s.position;
            const char16_t e = current(s); // u'\0' past the end: nothing appended below
            switch (e) {
            case u'"':
            case u'\\':
            case u'/':
            case u'\'':
                out += QChar(e);
                break;
            case u'b':
                out += QChar(8);
                break;
            case u'f':
                out += QChar(12);
                break;
            case u'n':
                out += u'\n';
                break;
            case u'r':
                out += u'\r';
                break;
            case u't':
                out += u'\t';
                break;
            case u'u':
                // The four characters after the "u" (fewer at the end of the text), read as far as they
                // are hexadecimal digits; the position moves past four characters in any case.
                out += QChar(hexUnit(QStringView(s.text).mid(s.position, 4)));
                s.position += 4;
                break;
            default:
                continue; // stays on e, which is then read as an ordinary character
            }
            ++s.position;
        } else if (c == quote) {
            ++s.position;
            return out;
        } else {
            out += QChar(c);
            ++s.position;
        }
    }
    return out;
}

JsonValue LeerNumeroJSON(ReadState& s) {
    SaltarBlancosJSON(s);
    const qsizetype start = s.position;
    while (!atEnd(s) && isNumberCharacter(current(s)))
        ++s.position;
    if (atEnd(s))
        return JsonValue(); // a number cut off by the end of the text
    return JsonValue(Decimal::fromText(s.text.mid(start - 1, s.position - start)));
}

bool LeerBooleanoJSON(ReadState& s) {
    SaltarBlancosJSON(s);
    if (from(s, 4) == u"true") {
        s.position += 4;
        return true;
    }
    if (from(s, 5) == u"false") {
        s.position += 5;
        return false;
    }
    addLine(s, QStringLiteral("Invalid Boolean at position ") + positionText(s) + QStringLiteral(" : "), rest(s));
    return false;
}

JsonValue LeerNuloJSON(ReadState& s) {
    SaltarBlancosJSON(s);
    if (from(s, 4) == u"null") {
        s.position += 4;
        return JsonValue::null();
    }
    addLine(s, QStringLiteral("Invalid null value at position ") + positionText(s) + QStringLiteral(" : "), rest(s));
    return JsonValue();
}

QString LeerClaveJSON(ReadState& s) {
    bool doubleQuoted = false;
    bool singleQuoted = false;
    QString key;
    SaltarBlancosJSON(s);
    while (!atEnd(s)) {
        const char16_t c = current(s);
        if (c == u'"' || c == u'\'') {
            ++s.position;
            bool& flag = c == u'"' ? doubleQuoted : singleQuoted;
            flag = !flag;
            if (!flag) { // a closing quote: the ":" must follow
                SaltarBlancosJSON(s);
                if (current(s) != u':') {
                    addLine(s,
                            QStringLiteral("Invalid Key at position ") + positionText(s) + QStringLiteral(" : ") + key);
                    return key;
                }
            }
        } else if (c == u':') {
            ++s.position;
            if (!doubleQuoted && !singleQuoted)
                return key;
            key += u':';
        } else if (c == u'\r' || c == u'\n' || c == u'\t' || c == u' ') {
            ++s.position; // never part of a key, not even inside quotes
        } else {
            key += QChar(c);
            ++s.position;
        }
    }
    return key;
}

} // namespace JSON
