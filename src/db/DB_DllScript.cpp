// The script runner of DB_Dll.
#include "DB_Dll.h"

#include "db/SqlScript.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/TextRules.h"

namespace {
// The provider's "no result" status that a run of statements can leave behind.
constexpr int32_t NoResultStatus = 265929;
} // namespace

QString DB_Dll::DescartaSentenciaSQL(QString& SentenciaSQL) const {
    if (vb::contains(SentenciaSQL, QStringLiteral("SET NOCOUNT")) ||
        vb::contains(SentenciaSQL, QStringLiteral("IF NOT EXIST")))
        SentenciaSQL.clear();
    return SentenciaSQL;
}

QString DB_Dll::EjecutaScriptSQL(QString& script, long& RecordsAffected) {
    const QString prepared = SqlScript::prepare(script);
    const std::vector<ScriptStep> steps = SqlScript::cut(prepared);
    Connection& cnn = gCnn();
    // Only what ran is consumed: after a failure the script starts with the failing statement. The rest
    // is cut from the prepared text once, when the run ends, not after every step.
    qsizetype consumed = 0;
    try {
        for (const ScriptStep& step : steps) {
            switch (step.kind) {
            case ScriptStep::Kind::BeginTrans:
                cnn.beginTrans();
                break;
            case ScriptStep::Kind::CommitTrans:
                cnn.commitTrans();
                break;
            case ScriptStep::Kind::RollbackTrans:
                cnn.rollbackTrans();
                break;
            case ScriptStep::Kind::Execute: {
                QString statement = ORACLE_Dicc(step.statement);
                DescartaSentenciaSQL(statement);
                if (!vb::trim(statement).isEmpty()) {
                    long affected = -1;
                    cnn.execute(statement, &affected, -1);
                    // -1 means the statement reports no count (DDL): it adds nothing.
                    if (affected > 0)
                        RecordsAffected += affected;
                }
                break;
            }
            }
            consumed = step.restFrom;
        }
    } catch (...) {
        script = prepared.mid(consumed);
        throw;
    }
    script = prepared.mid(consumed);
    if (cnn.errors().count() == 1 && cnn.errors().item(0).number == NoResultStatus)
        cnn.errors().clear();
    return QString();
}
