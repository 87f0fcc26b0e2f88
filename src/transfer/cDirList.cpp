/*
 * Holds listing entries in a vector in the order added. Add builds an entry from raw values, and
 * add appends a ready one. Item sends a text index to find and reads any other index as a number,
 * raising a runtime error when no entry answers.
 */
#include "cDirList.h"

#include "platform/util/RuntimeError.h"

void cDirList::Add(uint32_t lAttrib, const QDateTime& dtCreationTime, const QDateTime& dtLastAccessTime,
                   const QDateTime& dtLastWriteTime, int64_t lFileSize, const QString& sFilename) {
    cDirItem item;
    item.setAttributes(lAttrib);
    item.CreationTime = dtCreationTime;
    item.LastAccessTime = dtLastAccessTime;
    item.LastWriteTime = dtLastWriteTime;
    item.FileSize = lFileSize;
    item.Filename = sFilename;
    m_items.push_back(std::move(item));
}

void cDirList::add(cDirItem item) {
    m_items.push_back(std::move(item));
}

void cDirList::Clear() {
    m_items.clear();
}

const cDirItem* cDirList::find(const QString& name) const {
    for (const cDirItem& item : m_items)
        if (item.Filename == name)
            return &item;
    // The case-blind pass runs only when no exact spelling matched, so with both "A.txt" and
    // "a.txt" listed, each name finds its own entry.
    for (const cDirItem& item : m_items)
        if (item.Filename.compare(name, Qt::CaseInsensitive) == 0)
            return &item;
    return nullptr;
}

const cDirItem& cDirList::Item(const Variant& index) const {
    if (index.type() == Variant::Type::String) {
        if (const cDirItem* item = find(index.toString()))
            return *item;
        throw RuntimeError(errnum::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
    }
    const double position = index.toDouble();
    if (position < 1 || position > static_cast<double>(m_items.size()))
        throw RuntimeError(errnum::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    // A fraction truncates here: with three entries, 2.7 passes the check above and returns index
    // 1.
    return m_items[static_cast<size_t>(position) - 1];
}
