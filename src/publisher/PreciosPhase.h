#pragma once

#include "platform/util/Currency.h"
#include "publisher/UploadPhase.h"

#include <QString>

/// Replaces the web table precios with the ERP's sale price lists (V_MA_PRECIOS, TIPOLISTA 'V'): the
/// given list, or all of them. Prices of lists that do not include VAT get the article's rate added.
class PreciosPhase : public UploadPhase {
public:
    PhaseEnd run(UploadRun& run) override;
    /// A price with the VAT step applied: unchanged when the list includes VAT (`conIva` reads as yes)
    /// or the price is 0 or below; otherwise price + price × rate / 100, where a rate of 0 counts as 21.
    static Currency withVat(Currency price, Currency rate, const QString& conIva);
};
