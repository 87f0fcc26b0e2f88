#pragma once

#include "platform/recordset/AdoError.h"

#include <vector>

/// A connection's errors collection: the errors of the last operation on it (informational messages
/// left out). Every open and execute clears it first.
class Errors {
public:
    int count() const { return static_cast<int>(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    /// Entry i (0-based); raises RuntimeError 3265 when out of range.
    const AdoError& item(int i) const;
    void clear() { m_items.clear(); }
    void add(const AdoError& e) { m_items.push_back(e); }

    std::vector<AdoError>::const_iterator begin() const { return m_items.begin(); }
    std::vector<AdoError>::const_iterator end() const { return m_items.end(); }

private:
    std::vector<AdoError> m_items;
};
