/*
 * Keeps named settings in memory as a vector of name/value pairs, found by a linear search with
 * vb::equals on every read, write and lookup, so one name maps to one entry. WriteProperty removes
 * an entry whose value matches the given default instead of storing it, with sameValue deciding
 * the match; set stores whatever it is given.
 */
#include "PropertyBag.h"

#include "platform/util/TextRules.h"

#include <algorithm>

namespace {
bool isNumber(const Variant& v) {
    switch (v.type()) {
    case Variant::Type::Boolean:
    case Variant::Type::Integer:
    case Variant::Type::Double:
    case Variant::Type::Currency:
        return true;
    default:
        return false;
    }
}
} // namespace

bool MemoryPropertyBag::sameValue(const Variant& a, const Variant& b) {
    if (isNumber(a) && isNumber(b))
        return a.toDouble() == b.toDouble();
    return a == b;
}

Variant MemoryPropertyBag::ReadProperty(const QString& name, const Variant& def) const {
    for (const auto& [n, v] : m_entries) {
        if (vb::equals(n, name))
            return v;
    }
    return def;
}

bool MemoryPropertyBag::contains(const QString& name) const {
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const auto& e) { return vb::equals(e.first, name); });
}

void MemoryPropertyBag::set(const QString& name, const Variant& value) {
    for (auto& [n, v] : m_entries) {
        if (vb::equals(n, name)) {
            v = value;
            return;
        }
    }
    m_entries.emplace_back(name, value);
}

void MemoryPropertyBag::WriteProperty(const QString& name, const Variant& value, const std::optional<Variant>& def) {
    // A value matching the default removes any stored entry of that name, so a later ReadProperty
    // returns the caller's default.
    if (def && sameValue(value, *def)) {
        std::erase_if(m_entries, [&](const auto& e) { return vb::equals(e.first, name); });
        return;
    }
    set(name, value);
}
