#include "Errors.h"

#include "platform/util/RuntimeError.h"

const AdoError& Errors::item(int i) const {
    if (i < 0 || i >= count())
        throw RuntimeError(adoerr::ItemNotFound,
                           QStringLiteral("Item cannot be found in the collection corresponding to the requested name "
                                          "or ordinal."),
                           QStringLiteral("ADODB.Errors"));
    return m_items[static_cast<size_t>(i)];
}
