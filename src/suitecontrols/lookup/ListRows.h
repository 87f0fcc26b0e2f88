#pragma once

#include "platform/util/Currency.h"

#include <QString>
#include <optional>

/// The stock level an article row is painted with, from its reorder point and its stock.
enum class StockLevel {
    InStockNoReorderPoint, ///< no reorder point and some stock: colour 1
    AboveReorderPoint,     ///< colour 2
    BelowReorderPoint,     ///< colour 3
    Other,                 ///< no stock without a reorder point, stock at the point, a negative point: colour 4
};

/// The rules of the list dialog's rows: stock levels and the quantities typed into a "Cantidad" column.
/// Quantities are written and read with "." whatever the machine's locale.
class ListRows {
public:
    static StockLevel stockLevel(const Currency& reorderPoint, const Currency& stock);

    /// The number at the start of a quantity text, after blanks: a sign, digits and at most one "."; the
    /// first other character ends it; no digits give 0.
    static double leadingNumber(const QString& text);
    /// A quantity stepped with Insert or Delete: one decimal ("1.0").
    static QString steppedText(double quantity);
    /// A quantity typed in: two decimals ("3.00").
    static QString enteredText(double quantity);
    /// A typed answer as a quantity: a blank answer is 0; anything but a whole number that is not
    /// negative gives nothing (the answer is refused).
    static std::optional<double> typedQuantity(const QString& answer);
};
