#pragma once

#include <QString>
#include <QStringList>
#include <vector>

/// One step of a script cut into statements.
struct ScriptStep {
    enum class Kind { BeginTrans, CommitTrans, RollbackTrans, Execute };
    Kind kind = Kind::Execute;
    /// The statement, blanks trimmed (for the transaction kinds, the keyword itself).
    QString statement;
    /// Where what is left of the script once this step has run starts (0-based, in the prepared text).
    qsizetype restFrom = 0;

    friend bool operator==(const ScriptStep&, const ScriptStep&) = default;
};

/// Turns a T-SQL script into the ordered steps the script runner executes: batch separators and
/// the row-count setting removed, transaction statements turned into transaction calls, and the
/// text cut in front of every statement keyword. Pure text work; nothing is executed here.
class SqlScript {
public:
    /// The statement keywords, in the order they are searched.
    static const QStringList& keywords();
    /// Removes SET NOCOUNT and GO separators, joins lines, and normalises the transaction words.
    static QString prepare(const QString& script);
    /// Cuts a prepared script into its steps. Text before the first keyword, and a script without
    /// any keyword, yield no step.
    static std::vector<ScriptStep> cut(const QString& prepared);
};
