/*
 * Keeps an object's members in adding order and indexes each key to its member's position.
 */
#include "JsonDictionary.h"

#include "platform/util/RuntimeError.h"

void JsonDictionary::add(const QString& key, JsonValue value) {
    // The check runs before either container changes, so a raised duplicate leaves both as they
    // were.
    if (m_index.contains(key))
        throw RuntimeError(457, QStringLiteral("This key is already associated with an element of this collection"));
    m_index.insert(key, count());
    m_members.emplace_back(key, std::move(value));
}

JsonValue JsonDictionary::item(const QString& key) const {
    const auto it = m_index.constFind(key);
    // An unknown key gives an Empty value rather than raising.
    return it == m_index.cend() ? JsonValue() : m_members[static_cast<size_t>(*it)].second;
}

QStringList JsonDictionary::keys() const {
    QStringList out;
    out.reserve(count());
    for (const auto& member : m_members)
        out.append(member.first);
    return out;
}
