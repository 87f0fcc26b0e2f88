/*
 * Gives JsonValue its typed reads and its conversion to Variant. Each accessor goes through typed,
 * which looks up the wanted alternative in the std::variant and raises RuntimeError TypeMismatch
 * when the value holds another one. toVariant switches on type(), whose order follows the
 * variant's alternatives, and builds on those accessors.
 */
#include "JsonValue.h"

#include "JsonCollection.h"
#include "JsonDictionary.h"
#include "platform/util/RuntimeError.h"

namespace {
[[noreturn]] void typeMismatch() {
    throw RuntimeError(errnum::TypeMismatch, QStringLiteral("Type mismatch"));
}

// Returns a reference into the variant passed in, so the result lives only as long as the
// JsonValue it came from.
template <class T> const T& typed(const auto& value) {
    const T* p = std::get_if<T>(&value);
    if (!p)
        typeMismatch();
    return *p;
}
} // namespace

JsonValue::JsonValue(std::shared_ptr<JsonDictionary> object) : m_value(std::move(object)) {}
JsonValue::JsonValue(std::shared_ptr<JsonCollection> array) : m_value(std::move(array)) {}

JsonValue JsonValue::null() {
    JsonValue v;
    v.m_value = NullTag{};
    return v;
}

bool JsonValue::boolValue() const {
    return typed<bool>(m_value);
}
const QString& JsonValue::text() const {
    return typed<QString>(m_value);
}
const Decimal& JsonValue::number() const {
    return typed<Decimal>(m_value);
}
const JsonDictionary& JsonValue::object() const {
    return *typed<std::shared_ptr<JsonDictionary>>(m_value);
}
const JsonCollection& JsonValue::array() const {
    return *typed<std::shared_ptr<JsonCollection>>(m_value);
}

Variant JsonValue::toVariant() const {
    switch (type()) {
    case Type::Empty:
        return Variant();
    case Type::Null:
        return Variant::null();
    case Type::Boolean:
        return Variant(boolValue());
    case Type::Text:
        return Variant(text());
    case Type::Number:
        // A Decimal that yields an int64, such as 42, becomes an Integer; one that yields none,
        // such as 2.5, becomes a Double.
        if (const std::optional<int64_t> whole = number().toInt64())
            return Variant(static_cast<long long>(*whole));
        return Variant(number().toDouble());
    case Type::Object:
    case Type::Array:
        break;
    }
    // Reached only for Object and Array, which have no Variant form.
    typeMismatch();
}
