#pragma once

#include <QString>
#include <cstdint>

/// Builds a long text by pieces: the buffer grows in whole chunks of spare capacity, so n appends
/// cost the total length plus one reallocation per chunk. Lengths, indexes and chunk sizes are in
/// UTF-16 code units; indexes of Insert and Remove are 0-based, Find's result is 1-based.
/// Bad indexes raise run-time error 9, sizes that do not fit raise error 6, a chunk size below 1
/// raises error 5; the builder is unchanged in each case.
class cStringBuilder {
public:
    enum Compare { BinaryCompare = 0, TextCompare = 1 };

    int32_t Length() const { return m_used; }
    int32_t Capacity() const { return static_cast<int32_t>(m_buffer.size()); }
    int32_t ChunkSize() const { return m_chunk; }
    /// The growth step of later growth.
    void ChunkSize(int32_t iChunkSize);
    QString toString() const;
    /// Replaces the content; keeps a larger capacity.
    void TheString(const QString& sThis);
    /// Back to empty, giving up the allocation (the chunk size stays).
    void Clear();
    void AppendNL(const QString& sThis);
    void Append(const QString& sThis);
    void AppendByVal(QString sThis) { Append(sThis); }
    /// Inserts at a 0-based index from 0 (prepend) to Length (append).
    void Insert(int32_t iIndex, const QString& sThis);
    void InsertByVal(int32_t iIndex, QString sThis) { Insert(iIndex, sThis); }
    /// Removes lLen characters from the 0-based index; the run must lie inside the content.
    void Remove(int32_t iIndex, int32_t lLen);
    /// The 1-based position of the first occurrence at or after lStartIndex (below 1 means 1) that
    /// lies wholly inside the content; 0 when there is none or sToFind is empty.
    int32_t Find(const QString& sToFind, int32_t lStartIndex = 1, int compare = BinaryCompare) const;
    /// Gives back spare capacity in whole chunks until at most one chunk is left.
    void HeapMinimize();

private:
    void ensureRoom(int64_t needed);

    QString m_buffer; ///< the content followed by blank spare capacity; its size is the capacity
    int32_t m_used = 0;
    int32_t m_chunk = 8192;
};
