#include "WebTableWriter.h"

#include "UploadRun.h"
#include "VRLMySQLConexion.h"
#include "core/TratamientoErrores.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/RuntimeError.h"

WebTableWriter::WebTableWriter(UploadRun& run, const QString& insertHead) : m_run(run), m_head(insertHead) {}

WebTableWriter::~WebTableWriter() {
    rollback();
}

StepResult WebTableWriter::begin(const QStringList& deletes) {
    if (m_run.webStep([&] { gCnnMySQL().beginTrans(); }) == StepResult::Skipped)
        return StepResult::Skipped;
    m_open = true;
    for (const QString& statement : deletes)
        if (m_run.execute(statement) == StepResult::Skipped) {
            rollback();
            return StepResult::Skipped;
        }
    return StepResult::Done;
}

void WebTableWriter::add(const QString& values, const QString& rowName) {
    m_values << values;
    m_names << rowName;
    m_chars += values.size() + 1;
    if (m_values.size() >= BatchRows || m_chars + m_head.size() >= BatchChars)
        flush();
}

void WebTableWriter::flush() {
    if (m_values.isEmpty())
        return;
    const QStringList values = std::move(m_values);
    const QStringList names = std::move(m_names);
    m_values.clear();
    m_names.clear();
    m_chars = 0;
    try {
        gCnnMySQL().execute(m_head + values.join(u','));
        m_sent += values.size();
        return;
    } catch (const RuntimeError&) {
        // The statement failed as a whole (InnoDB undoes it); the rows go again one by one below, where a
        // lost link ends the run after its box.
    }
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (m_run.execute(m_head + values[i], names[i]) == StepResult::Skipped) {
            if (onRowSkipped)
                onRowSkipped();
        } else {
            ++m_sent;
        }
    }
}

void WebTableWriter::commit() {
    flush();
    m_open = false;
    try {
        gCnnMySQL().commitTrans();
    } catch (const RuntimeError& e) {
        // The transaction has ended either way and what it kept is unknown: nothing left to retry or skip.
        ClsHerramientas::instance().MostrarError(e.info());
        logSkippedStep(QStringLiteral("EnviarCatalogoWeb"), QStringLiteral("COMMIT"), e.info());
        throw UploadRunEnded{UploadOutcome::Left};
    }
}

void WebTableWriter::rollback() noexcept {
    if (!m_open)
        return;
    m_open = false;
    m_values.clear();
    m_names.clear();
    m_chars = 0;
    try {
        if (gCnnMySQL().inTransaction())
            gCnnMySQL().rollbackTrans();
    } catch (...) {
        // A dropped link has ended the transaction on the server already.
    }
}
