#pragma once

#include "cDirItem.h"

#include "platform/util/Variant.h"

#include <vector>

/// A remote folder listing: entries in the order they were added, found by 1-based position or by
/// name. Two names that differ only in letter case are both kept; a name finds its exact spelling
/// first, else the first entry equal to it without regard to case.
class cDirList {
public:
    using const_iterator = std::vector<cDirItem>::const_iterator;

    /// Appends an entry made from the attribute word, the three times, the size and the name.
    void Add(uint32_t lAttrib, const QDateTime& dtCreationTime, const QDateTime& dtLastAccessTime,
             const QDateTime& dtLastWriteTime, int64_t lFileSize, const QString& sFilename);
    /// Appends an entry as it is.
    void add(cDirItem item);
    /// Removes every entry.
    void Clear();
    /// The entry at a 1-based position (a number) or with a name (a text). Raises 9 for a position
    /// outside the list and 5 for a name that is not in it.
    const cDirItem& Item(const Variant& index) const;
    /// The entry with that name, or null.
    const cDirItem* find(const QString& name) const;
    long Count() const { return static_cast<long>(m_items.size()); }

    /// Walks the entries in the order they were added.
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }

private:
    std::vector<cDirItem> m_items;
};
