/*
 * Implements the chunked text builder. One QString holds the content in its first m_used code
 * units, followed by blank spare capacity. Every writing method calls ensureRoom first, then
 * copies with memcpy or memmove straight into that buffer. Checks that raise errors run before
 * anything is changed.
 */
#include "cStringBuilder.h"

#include "platform/util/RuntimeError.h"

#include <cstring>
#include <limits>

namespace {
// Sizes are kept so that their byte counts fit a signed 32-bit number.
constexpr int64_t MaxChars = std::numeric_limits<int32_t>::max() / 2;

[[noreturn]] void subscriptError() {
    throw RuntimeError(errnum::SubscriptOutOfRange, QStringLiteral("Subscript out of range"),
                       QStringLiteral("cStringBuilder"));
}
[[noreturn]] void overflowError() {
    throw RuntimeError(errnum::Overflow, QStringLiteral("Overflow"), QStringLiteral("cStringBuilder"));
}
} // namespace

void cStringBuilder::ChunkSize(int32_t iChunkSize) {
    if (static_cast<int64_t>(iChunkSize) > MaxChars)
        overflowError();
    if (iChunkSize < 1) // growth would never reach the size it needs
        throw RuntimeError(errnum::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"),
                           QStringLiteral("cStringBuilder"));
    m_chunk = iChunkSize;
}

void cStringBuilder::ensureRoom(int64_t needed) {
    const int64_t capacity = m_buffer.size();
    if (needed <= capacity)
        return;
    // Rounds the shortfall up to whole chunks: with capacity 8192, chunk 8192 and 8193 needed, one
    // chunk is added for a capacity of 16384. The overflow check comes before the append, so a
    // refused size leaves the buffer as it was.
    const int64_t chunks = (needed - capacity + m_chunk - 1) / m_chunk;
    const int64_t newCapacity = capacity + chunks * m_chunk;
    if (newCapacity > MaxChars)
        overflowError();
    m_buffer.append(QString(newCapacity - capacity, u' '));
}

QString cStringBuilder::toString() const {
    return m_buffer.left(m_used);
}

void cStringBuilder::TheString(const QString& sThis) {
    if (sThis.isEmpty()) {
        Clear();
        return;
    }
    ensureRoom(sThis.size());
    // Copies over the front of the buffer; characters past the new length become spare capacity.
    std::memcpy(m_buffer.data(), sThis.constData(), sizeof(QChar) * sThis.size());
    m_used = static_cast<int32_t>(sThis.size());
}

void cStringBuilder::Clear() {
    m_buffer = QString();
    m_used = 0;
}

void cStringBuilder::AppendNL(const QString& sThis) {
    Append(sThis);
    Append(QStringLiteral("\r\n"));
}

void cStringBuilder::Append(const QString& sThis) {
    if (sThis.isEmpty())
        return;
    ensureRoom(static_cast<int64_t>(m_used) + sThis.size());
    std::memcpy(m_buffer.data() + m_used, sThis.constData(), sizeof(QChar) * sThis.size());
    m_used += static_cast<int32_t>(sThis.size());
}

void cStringBuilder::Insert(int32_t iIndex, const QString& sThis) {
    if (iIndex < 0 || iIndex > m_used)
        subscriptError();
    if (sThis.isEmpty())
        return;
    const int32_t n = static_cast<int32_t>(sThis.size());
    ensureRoom(static_cast<int64_t>(m_used) + n);
    QChar* data = m_buffer.data();
    // The tail moves right first to open a gap of n, then the text is copied in. memmove is used
    // because source and target overlap.
    std::memmove(data + iIndex + n, data + iIndex, sizeof(QChar) * (m_used - iIndex));
    std::memcpy(data + iIndex, sThis.constData(), sizeof(QChar) * n);
    m_used += n;
}

void cStringBuilder::Remove(int32_t iIndex, int32_t lLen) {
    if (iIndex < 0 || lLen < 0 || iIndex > m_used || static_cast<int64_t>(iIndex) + lLen > m_used)
        subscriptError();
    QChar* data = m_buffer.data();
    // Shifts the tail left over the removed run; capacity stays the same.
    std::memmove(data + iIndex, data + iIndex + lLen, sizeof(QChar) * (m_used - iIndex - lLen));
    m_used -= lLen;
}

// Converts the 1-based start to Qt's 0-based index and back. In "abcabc", finding "c" from 4
// searches from index 3, finds index 5 and returns 6. Only the used part is searched, never the
// spare blanks.
int32_t cStringBuilder::Find(const QString& sToFind, int32_t lStartIndex, int compare) const {
    if (sToFind.isEmpty() || m_used == 0)
        return 0;
    const int32_t start = lStartIndex < 1 ? 1 : lStartIndex;
    if (start > m_used)
        return 0;
    const QStringView content(m_buffer.constData(), m_used);
    const qsizetype at =
        content.indexOf(sToFind, start - 1, compare == TextCompare ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return at < 0 ? 0 : static_cast<int32_t>(at) + 1;
}

void cStringBuilder::HeapMinimize() {
    qsizetype capacity = m_buffer.size();
    if (capacity - m_used <= m_chunk)
        return;
    // E.g. capacity 24576, 100 used, chunk 8192: steps down to 16384, then 8192, where the 8092
    // spare no longer exceed one chunk.
    while (capacity - m_used > m_chunk)
        capacity -= m_chunk;
    m_buffer.truncate(capacity);
    m_buffer.squeeze();
}
