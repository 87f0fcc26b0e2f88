#include "ModeFlags.h"

#include "platform/util/TextRules.h"

#include <limits>

namespace {

/// The trimmed text before the first "|", when it is a whole number of 0 or more that fits the
/// catalogue's 32-bit number; else none.
std::optional<int32_t> catalogueNumber(const QString& parametro) {
    const int bar = parametro.indexOf(u'|');
    const QString text = vb::trim(bar < 0 ? parametro : parametro.left(bar));
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar c : text)
        if (!vb::isAsciiDigit(c))
            return std::nullopt;
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (!ok || n > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(n);
}

} // namespace

ModeFlags readModeFlags(const QString& parametroAdicional) {
    ModeFlags f;
    const QString& p = parametroAdicional;
    f.ModoCatalogo = vb::contains(p, QStringLiteral("|ModoCatalogo"));
    f.Automatico = vb::contains(p, QStringLiteral("|AUTOMATICO"));
    // The catalogue editor prepared the batch itself: a run it starts, unattended or not, publishes that
    // batch and never rebuilds it from the price list.
    if (vb::contains(p, QStringLiteral("|EsDesdeCatalogo"))) {
        f.EsDesdeCatalogo = true;
        f.ModoCatalogo = true;
    } else if (!f.Automatico && vb::contains(p, QStringLiteral("|ModoLista"))) {
        f.ModoLista = true;
    } else if (vb::trim(p).isEmpty()) {
        f.catalogue = 0;
        return f;
    }
    f.catalogue = catalogueNumber(p);
    return f;
}
