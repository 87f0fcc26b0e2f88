#pragma once

#include "platform/util/Decimal.h"
#include "platform/util/Variant.h"

#include <QString>
#include <memory>
#include <variant>

class JsonDictionary;
class JsonCollection;

/// One value read from a JSON text: Empty (nothing read: also what the reader gives for "no document"),
/// Null, a truth value, a text, an exact decimal number, an object (a dictionary) or an array (a
/// collection). Objects and arrays are shared, as object references are: copies of a value see the
/// same dictionary or collection.
class JsonValue {
public:
    enum class Type { Empty, Null, Boolean, Text, Number, Object, Array };

    JsonValue() = default;
    static JsonValue null();
    JsonValue(bool b) : m_value(b) {}
    JsonValue(const QString& s) : m_value(s) {}
    JsonValue(const char16_t* s) : m_value(QString::fromUtf16(s)) {}
    JsonValue(const Decimal& d) : m_value(d) {}
    JsonValue(std::shared_ptr<JsonDictionary> object);
    JsonValue(std::shared_ptr<JsonCollection> array);

    Type type() const { return static_cast<Type>(m_value.index()); }
    bool isEmpty() const { return type() == Type::Empty; }
    bool isNull() const { return type() == Type::Null; }
    bool isObject() const { return type() == Type::Object; }
    bool isArray() const { return type() == Type::Array; }

    /// The typed contents; each raises RuntimeError 13 (type mismatch) for a value of another type.
    bool boolValue() const;
    const QString& text() const;
    const Decimal& number() const;
    const JsonDictionary& object() const;
    const JsonCollection& array() const;

    /// The value as the program's Variant, so the Variant's conversions (text, truth value, number)
    /// apply: Empty, Null, Boolean and String as they are; a whole number that fits 64 bits as an
    /// Integer, any other number as a Double. Objects and arrays raise RuntimeError 13.
    Variant toVariant() const;

    /// Same type and same value; objects and arrays are equal when they are the same instance.
    friend bool operator==(const JsonValue& a, const JsonValue& b) { return a.m_value == b.m_value; }

private:
    struct NullTag {
        friend bool operator==(NullTag, NullTag) { return true; }
    };
    std::variant<std::monostate, NullTag, bool, QString, Decimal, std::shared_ptr<JsonDictionary>,
                 std::shared_ptr<JsonCollection>>
        m_value;
};
