/*
 * Checks a 1-based index against the count before reading the vector, so index 1 reads its first
 * element.
 */
#include "JsonCollection.h"

#include "platform/util/RuntimeError.h"

const JsonValue& JsonCollection::item(qsizetype index) const {
    if (index < 1 || index > count())
        throw RuntimeError(errnum::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    return m_items[static_cast<size_t>(index - 1)];
}
