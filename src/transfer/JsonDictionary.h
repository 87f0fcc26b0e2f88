#pragma once

#include "JsonValue.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

/// The members of a JSON object in reading order. Keys compare exactly (letter case counts) and are
/// unique.
class JsonDictionary {
public:
    /// Adds a member at the end. Raises RuntimeError 457 when the key is already present; the
    /// dictionary is then unchanged.
    void add(const QString& key, JsonValue value);
    bool exists(const QString& key) const { return m_index.contains(key); }
    /// The member's value; Empty when the key is absent.
    JsonValue item(const QString& key) const;
    qsizetype count() const { return static_cast<qsizetype>(m_members.size()); }
    /// The keys in reading order.
    QStringList keys() const;

private:
    std::vector<std::pair<QString, JsonValue>> m_members;
    QHash<QString, qsizetype> m_index;
};
