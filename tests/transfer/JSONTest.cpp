#include "transfer/JSON.h"
#include "TestDeadline.h"
#include "TestSupport.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/TextRules.h"
#include "transfer/JsonCollection.h"
#include "transfer/JsonDictionary.h"

#include <QLocale>
#include <clocale>

using namespace std::chrono_literals;

namespace {

// A compact, unambiguous picture of a value for comparing whole results in one line.
QString dump(const JsonValue& v) {
    switch (v.type()) {
    case JsonValue::Type::Empty:
        return QStringLiteral("<empty>");
    case JsonValue::Type::Null:
        return QStringLiteral("null");
    case JsonValue::Type::Boolean:
        return v.boolValue() ? QStringLiteral("true") : QStringLiteral("false");
    case JsonValue::Type::Text:
        return u'"' + v.text() + u'"';
    case JsonValue::Type::Number:
        return v.number().toString();
    case JsonValue::Type::Object: {
        QStringList members;
        for (const QString& key : v.object().keys())
            members << u'"' + key + QStringLiteral("\":") + dump(v.object().item(key));
        return u'{' + members.join(u',') + u'}';
    }
    case JsonValue::Type::Array: {
        QStringList items;
        for (qsizetype i = 1; i <= v.array().count(); ++i)
            items << dump(v.array().item(i));
        return u'[' + items.join(u',') + u']';
    }
    }
    return QString();
}

struct Case {
    const char16_t* input;
    const char16_t* result;
    const char16_t* errors;
};

void expectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const QString input = QString::fromUtf16(c.input);
        QString errors;
        const JsonValue v = JSON::LeerJSON(input, &errors);
        EXPECT_EQ(dump(v), QString::fromUtf16(c.result)) << "input: " << input.toStdString();
        EXPECT_EQ(errors, QString::fromUtf16(c.errors)) << "input: " << input.toStdString();
    }
}

} // namespace

TEST(JsonReader, DocumentsAndTheirErrorLines) {
    expectCases({
        {u"", u"<empty>", u"Invalid JSON"},
        {u"5", u"<empty>", u"Invalid JSON"},
        {u"'texto'", u"<empty>", u"Invalid JSON"},
        {u"{}", u"{}", u""},
        {u" [ ] ", u"[]", u""},
        {uR"([null, true, false, -2.50, 1e3, "x", {"a":[1]}])", uR"([null,true,false,-2.5,1000,"x",{"a":[1]}])", u""},
        // The first value of a repeated key stays; the members after it are not read.
        {uR"({"a":1,"a":2,"b":3})", uR"({"a":1})",
         u"This key is already associated with an element of this collection: a\r\n"},
        {uR"({"nombre":"catalogo","ok":true)", uR"({"nombre":"catalogo","ok":true})",
         uR"(Missing '}': "catalogo","ok":true)"
         u"\r\n"},
        {uR"({"a":1 "b":[1 2 3]})", uR"({"a":1,"b":[1,2,3]})", u""},
        {u"[1,]", u"[1]", u"Type mismatch: ]\r\n"},
        {uR"({'a':1, b:2, "c d":'x"y', "e":"it's"})", uR"({"a":1,"b":2,"cd":"x"y","e":"it's"})", u""},
        {uR"(["\u00e9", "\q", "a\/b\\c", "\"\'", "\n\t"])", u"[\"é\",\"q\",\"a/b\\c\",\"\"'\",\"\n\t\"]", u""},
        {u"/* lead */ {\"a\": // line\n 1, /* mid */ \"b\":2}", uR"({"a":1,"b":2})", u""},
        {uR"(({"a":1}))", uR"({"a":1})", u""},
        // Two asterisks before the slash do not close a block comment: nothing is left to read.
        {u"/* x **/ [1]", u"<empty>", u"Invalid JSON"},
        {u"[5", u"[<empty>]", u"Missing ']': [5\r\n"},
        {u"[True]", u"[]", u"Type mismatch: True]\r\n"},
        {u"[NULL]", u"[]", u"Type mismatch: NULL]\r\n"},
        {u"[1.2.3]", u"[]", u"Type mismatch: ]\r\n"},
        {u"[1e40]", u"[]", u"Overflow: ]\r\n"},
        {uR"({"k" 1})", uR"({"k":1})", u"Invalid Key at position 6 : k\r\n"},
        {u"[1] trailing text", u"[1]", u""},
    });
}

// The reader's own description of an object says a comma before "}" is read like one before "]";
// its step-by-step rule would read the "}" as a key instead. The object ends like the array does.
TEST(JsonReader, TrailingCommaEndsAnObjectAsItEndsAnArray) {
    expectCases({
        {uR"({"a":1,})", uR"({"a":1})", u"Type mismatch: }\r\n"},
        {u"{,}", u"{}", u"Type mismatch: }\r\n"},
        // As with "[[1,], 2]", the enclosing reader then meets the bracket that was not read.
        {uR"([{"a":1,}, 2])", uR"([{"a":1}])", u"Type mismatch: }, 2]\r\nType mismatch: }, 2]\r\n"},
    });
}

TEST(JsonReader, EveryInputEnds) {
    TestDeadline deadline(20s);
    expectCases({
        {u"[tru]", u"[]", u"Invalid Boolean at position 2 : tru]\r\nInvalid item: tru]\r\n"},
        {u"[nul]", u"[]", u"Invalid null value at position 2 : nul]\r\nInvalid item: nul]\r\n"},
        {u"[fals, 1]", u"[]", u"Invalid Boolean at position 2 : fals, 1]\r\nInvalid item: fals, 1]\r\n"},
        {u"[1, fals, 2]", u"[1]", u"Invalid Boolean at position 5 : fals, 2]\r\nInvalid item: fals, 2]\r\n"},
        // Objects keep their lenient reading: the misspelt word is read as the next key.
        {uR"({"url":[nul]})", uR"({"url":[],"nul]}":<empty>})",
         u"Invalid null value at position 9 : nul]}\r\nInvalid item: nul]}\r\nMissing '}': {\"url\":[nul]}\r\n"},
        {uR"({"ok":tru})", uR"({"ok":false,"tru}":<empty>})",
         u"Invalid Boolean at position 7 : tru}\r\nMissing '}': {\"ok\":tru}\r\n"},
    });
}

TEST(JsonReader, DeepNestingEndsWithOneErrorLineAndThePartialResult) {
    TestDeadline deadline(20s);
    struct Deep {
        QString text;
        QString line;
    } deep[] = {
        {QString(100000, u'['), QStringLiteral("Out of stack space: ") + QString(20, u'[') + QStringLiteral("\r\n")},
        {QStringLiteral("{\"a\":").repeated(100000), QStringLiteral("Out of stack space: a\r\n")},
    };
    for (const Deep& d : deep) {
        QString errors;
        JsonValue v = JSON::LeerJSON(d.text, &errors);
        EXPECT_EQ(errors, d.line);
        int levels = 0;
        while (v.isArray() || v.isObject()) {
            ++levels;
            if (v.isArray())
                v = v.array().count() ? v.array().item(1) : JsonValue();
            else
                v = v.object().count() ? v.object().item(QStringLiteral("a")) : JsonValue();
        }
        EXPECT_EQ(levels, JSON::MaxNesting);
    }
}

TEST(JsonReader, ErrorTextOfALongFaultyTextStaysBounded) {
    TestDeadline deadline(20s);
    // Each misspelt word's line quotes the rest of the text; unbounded, this text would need gigabytes.
    QString text = QStringLiteral("{");
    for (int i = 0; i < 100000; ++i)
        text += QStringLiteral("k%1:t ").arg(i);
    QString errors;
    const JsonValue v = JSON::LeerJSON(text, &errors);
    ASSERT_TRUE(v.isObject());
    EXPECT_GT(v.object().count(), 100000);
    EXPECT_LE(errors.size(), JSON::MaxErrorText);
    EXPECT_TRUE(errors.startsWith(QStringLiteral("Invalid Boolean at position 5 : t k1:t")));
    EXPECT_TRUE(errors.endsWith(QStringLiteral("\r\n")));
}

TEST(JsonReader, UnicodeEscapes) {
    expectCases({
        {uR"(["\ud83d\ude00"])", u"[\"😀\"]", u""},
        {uR"(["\u00E9\u0041"])", u"[\"éA\"]", u""},
        // Fewer than four hexadecimal digits give the value of those present, and the reader still
        // moves four characters on, here past the closing quote and bracket.
        {uR"(["\u41"])", u"[\"A\"]", u"Missing ']': [\"\\u41\"]\r\n"},
    });
    // At the very end of the text no digit is there: the code unit 0, and nothing read past the end.
    QString errors;
    const JsonValue v = JSON::LeerJSON(QStringLiteral(R"(["\u)"), &errors);
    ASSERT_EQ(v.array().count(), 1);
    EXPECT_EQ(v.array().item(1).text(), QString(QChar(0)));
    EXPECT_EQ(errors, QStringLiteral("Missing ']': [\"\\u\r\n"));
}

TEST(JsonReader, NumbersIgnoreTheLocale) {
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    const std::string cLocale = std::setlocale(LC_ALL, nullptr);
    for (const char* name : {"es_AR.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"})
        if (std::setlocale(LC_ALL, name))
            break; // whichever comma locale the machine has; Qt's own is set in any case
    QString errors;
    const JsonValue v = JSON::LeerJSON(QStringLiteral("[1.5, 1,5, -0.25e1]"), &errors);
    std::setlocale(LC_ALL, cLocale.c_str());
    QLocale::setDefault(previous);
    EXPECT_EQ(dump(v), QStringLiteral("[1.5,1,5,-2.5]"));
    EXPECT_EQ(v.array().item(1).toVariant(), Variant(1.5));
    EXPECT_EQ(errors, QString());
}

TEST(JsonReader, ReadersOnTheirOwn) {
    struct Blank {
        const char16_t* text;
        qsizetype stopsAt;
    } blanks[] = {
        {u"  \t\r\n x", 7},
        {u"// c\n x", 7},
        {u"/* a\n b */x", 11},
        {u"/ x", 3},
        {u"( ) x", 5},
        {u"*/x", 4}, // "*" then "/" opens a line comment that runs to the end
        {u"/* a ** / b */x", 15},
    };
    for (const Blank& b : blanks) {
        JSON::ReadState s(QString::fromUtf16(b.text));
        JSON::SaltarBlancosJSON(s);
        EXPECT_EQ(s.position, b.stopsAt) << QString::fromUtf16(b.text).toStdString();
    }

    struct Key {
        const char16_t* text;
        const char16_t* key;
        const char16_t* errors;
    } keys[] = {
        {uR"("nombre":1)", u"nombre", u""},
        {u"'a b':1", u"ab", u""},
        {u"bare :1", u"bare", u""},
        {uR"("x:y":1)", u"x:y", u""},
        {uR"(a\b:1)", uR"(a\b)", u""},
        {uR"("it's":1)", u"its:1", u""}, // the apostrophe opens a quote of its own
        {uR"("k" ,1)", u"k", u"Invalid Key at position 5 : k\r\n"},
    };
    for (const Key& k : keys) {
        JSON::ReadState s(QString::fromUtf16(k.text));
        EXPECT_EQ(JSON::LeerClaveJSON(s), QString::fromUtf16(k.key)) << QString::fromUtf16(k.text).toStdString();
        EXPECT_EQ(s.errorText, QString::fromUtf16(k.errors)) << QString::fromUtf16(k.text).toStdString();
    }

    JSON::ReadState object(QStringLiteral("x"));
    EXPECT_EQ(dump(JSON::LeerObjetoJSON(object)), QStringLiteral("{}"));
    EXPECT_EQ(object.errorText, QStringLiteral("Invalid Object at position 1 : x\r\n"));
    JSON::ReadState array(QStringLiteral("x"));
    EXPECT_EQ(dump(JSON::LeerArregloJSON(array)), QStringLiteral("[]"));
    EXPECT_EQ(array.errorText, QStringLiteral("Invalid Array at position 1 : x\r\n"));
}

TEST(JsonValue, ScalarsConvertByTheVariantsRules) {
    const JsonValue v = JSON::LeerJSON(
        QStringLiteral(R"({"ok":true,"one":1,"zero":0,"half":0.5,"big":12345678901234567890,"url":" https://a/b ",)"
                       R"("nada":null,"obj":{},"arr":[]})"));
    const JsonDictionary& d = v.object();
    EXPECT_TRUE(d.item(QStringLiteral("ok")).toVariant().toBool());
    EXPECT_TRUE(d.item(QStringLiteral("one")).toVariant().toBool());
    EXPECT_FALSE(d.item(QStringLiteral("zero")).toVariant().toBool());
    EXPECT_EQ(d.item(QStringLiteral("one")).toVariant(), Variant(1));
    EXPECT_EQ(d.item(QStringLiteral("half")).toVariant(), Variant(0.5));
    EXPECT_EQ(d.item(QStringLiteral("big")).toVariant().type(), Variant::Type::Double);
    EXPECT_EQ(d.item(QStringLiteral("big")).number().toString(), QStringLiteral("12345678901234567890"));
    EXPECT_EQ(vb::trim(d.item(QStringLiteral("url")).toVariant().toString()), QStringLiteral("https://a/b"));
    EXPECT_TRUE(d.item(QStringLiteral("nada")).toVariant().isNull());
    // A missing key and keys in another letter case read as Empty.
    EXPECT_FALSE(d.exists(QStringLiteral("message")));
    EXPECT_TRUE(d.item(QStringLiteral("OK")).toVariant().isEmpty());
    for (const char* key : {"obj", "arr"}) {
        try {
            d.item(QString::fromLatin1(key)).toVariant();
            ADD_FAILURE() << key << " converted";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), errnum::TypeMismatch) << key;
        }
    }
    try {
        d.item(QStringLiteral("nada")).toVariant().toBool();
        ADD_FAILURE() << "null converted to a truth value";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 94);
    }
}
