#include "SqlScript.h"

#include "platform/util/TextRules.h"

#include <algorithm>

namespace {
// Where every statement keyword occurs, in order. Cutting the script in front of each one gives the
// same statements as searching the rest of the script again after every cut, in one pass per keyword.
std::vector<qsizetype> keywordPositions(const QString& text) {
    std::vector<qsizetype> at;
    for (const QString& kw : SqlScript::keywords())
        for (qsizetype i = text.indexOf(kw, 0, Qt::CaseInsensitive); i >= 0;
             i = text.indexOf(kw, i + 1, Qt::CaseInsensitive))
            at.push_back(i);
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    return at;
}
} // namespace

const QStringList& SqlScript::keywords() {
    static const QStringList list{
        QStringLiteral("INSERT "),         QStringLiteral("DELETE "),  QStringLiteral("UPDATE "),
        QStringLiteral("CREATE "),         QStringLiteral("DROP "),    QStringLiteral("ALTER "),
        QStringLiteral("SET TRANSACTION"), QStringLiteral("COMMIT"),   QStringLiteral("ROLLBACK"),
        QStringLiteral("IF NOT EXIST"),    QStringLiteral("IF EXIST"), QStringLiteral("GRANT "),
    };
    return list;
}

QString SqlScript::prepare(const QString& script) {
    const QString crlf = QStringLiteral("\r\n");
    QString s = script;
    s = vb::replace(s, QStringLiteral("SET NOCOUNT ON"), QString());
    s = vb::replace(s, QStringLiteral("SET NOCOUNT OFF"), QString());
    s = vb::replace(s, QStringLiteral(" GO "), QStringLiteral(" "));
    s = vb::replace(s, crlf + QStringLiteral("GO "), QStringLiteral(" "));
    s = vb::replace(s, crlf + QStringLiteral("GO") + crlf, QStringLiteral(" "));
    s = vb::replace(s, crlf, QStringLiteral(" "));
    s = vb::replace(s, QStringLiteral("\r"), QStringLiteral(" "));
    s = vb::replace(s, QStringLiteral("BEGIN TRANSACTION"), QStringLiteral("SET TRANSACTION"));
    s = vb::replace(s, QStringLiteral("BEGIN TRANS"), QStringLiteral("SET TRANSACTION"));
    s = vb::replace(s, QStringLiteral("COMMIT TRANSACTION"), QStringLiteral("COMMIT"));
    s = vb::replace(s, QStringLiteral("COMMIT TRANS"), QStringLiteral("COMMIT"));
    s = vb::replace(s, QStringLiteral("ROLLBACK TRANSACTION"), QStringLiteral("ROLLBACK"));
    s = vb::replace(s, QStringLiteral("ROLLBACK TRANS"), QStringLiteral("ROLLBACK"));
    return s;
}

std::vector<ScriptStep> SqlScript::cut(const QString& prepared) {
    const std::vector<qsizetype> at = keywordPositions(prepared);
    std::vector<ScriptStep> steps;
    steps.reserve(at.size());
    for (size_t i = 0; i < at.size(); ++i) {
        // A keyword inside the statement (ON DELETE CASCADE, a quoted text) ends it there too.
        const qsizetype end = i + 1 < at.size() ? at[i + 1] : prepared.size();
        ScriptStep step;
        qsizetype from = at[i], to = end;
        while (to > from && prepared[to - 1] == u' ')
            --to; // only blanks are trimmed: a lone line feed stays part of the statement
        step.statement = prepared.mid(from, to - from);
        if (vb::equals(step.statement, QStringLiteral("SET TRANSACTION")))
            step.kind = ScriptStep::Kind::BeginTrans;
        else if (vb::equals(step.statement, QStringLiteral("COMMIT")))
            step.kind = ScriptStep::Kind::CommitTrans;
        else if (vb::equals(step.statement, QStringLiteral("ROLLBACK")))
            step.kind = ScriptStep::Kind::RollbackTrans;
        step.restFrom = end;
        steps.push_back(std::move(step));
    }
    return steps;
}
