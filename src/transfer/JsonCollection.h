#pragma once

#include "JsonValue.h"

#include <vector>

/// The items of a JSON array in reading order, numbered from 1.
class JsonCollection {
public:
    void add(JsonValue value) { m_items.push_back(std::move(value)); }
    qsizetype count() const { return static_cast<qsizetype>(m_items.size()); }
    /// The item at a 1-based index; raises RuntimeError 9 (subscript out of range) outside 1..count().
    const JsonValue& item(qsizetype index) const;

private:
    std::vector<JsonValue> m_items;
};
