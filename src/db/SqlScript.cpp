#include "SqlScript.h"

#include "platform/util/TextRules.h"

namespace {
// Positions are 1-based like the rest of the text rules; 0 means "not found".
int firstKeyword(const QString& text, int from) {
    int best = 0;
    for (const QString& kw : SqlScript::keywords()) {
        const int at = vb::inStr(text, kw, from);
        if (at > 0 && (best == 0 || at < best))
            best = at;
    }
    return best;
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
    std::vector<ScriptStep> steps;
    QString script = prepared;
    for (;;) {
        const int start = firstKeyword(script, 1);
        if (start == 0)
            break;
        // A keyword inside the statement (ON DELETE CASCADE, a quoted text) ends it there too.
        const int next = firstKeyword(script, start + 1);
        const int end = next > start ? next - 1 : static_cast<int>(script.size());

        ScriptStep step;
        step.statement = vb::trim(vb::mid(script, start, end - start + 1));
        if (vb::equals(step.statement, QStringLiteral("SET TRANSACTION")))
            step.kind = ScriptStep::Kind::BeginTrans;
        else if (vb::equals(step.statement, QStringLiteral("COMMIT")))
            step.kind = ScriptStep::Kind::CommitTrans;
        else if (vb::equals(step.statement, QStringLiteral("ROLLBACK")))
            step.kind = ScriptStep::Kind::RollbackTrans;
        script = vb::mid(script, end + 1);
        step.rest = script;
        steps.push_back(std::move(step));
    }
    return steps;
}
