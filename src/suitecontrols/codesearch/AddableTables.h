#pragma once

#include "suitecontrols/codesearch/SearchStatements.h"

#include <QString>
#include <optional>

/// A small code table the code search control can add a new code to.
struct AddableTable {
    QString task;  ///< the task code in ta_tareas that grants the right to add
    int width = 4; ///< the width of new codes
    InsertForm form = InsertForm::CodeAndDescription;
};

/// The tables a new code can be added to, and how they are shown to the user.
class AddableTables {
public:
    /// The table's entry (name compared without regard to letter case); nullopt when it takes no adds.
    static std::optional<AddableTable> find(const QString& tabla);
    /// The table as the question names it: "v_ta_", "v_ma_", "ta_" and "ma_" removed, in that order.
    static QString shownName(const QString& tabla);
};
