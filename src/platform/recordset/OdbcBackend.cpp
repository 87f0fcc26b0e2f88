#include "OdbcBackend.h"

namespace {
[[noreturn]] void notYet() { AdoError e; e.number = adoerr::Unspecified; e.description = QStringLiteral("not available yet"); throw DbFailure(e); }
}
struct OdbcBackend::Handles {};
OdbcBackend::OdbcBackend(BackendKind kind) : m_kind(kind) {}
OdbcBackend::~OdbcBackend() = default;
void OdbcBackend::open(const ConnectionTarget& target, int loginTimeout, int commandTimeout) { notYet(); }
void OdbcBackend::close() noexcept {  }
bool OdbcBackend::isAlive() { return false; }
void OdbcBackend::setCommandTimeout(int seconds) {  }
ExecResult OdbcBackend::execute(const QString& sql, const std::vector<Variant>& params) { notYet(); }
long OdbcBackend::executeMany(const QString& sql, const std::vector<std::vector<Variant>>& rows) { notYet(); }
void OdbcBackend::beginTrans() { notYet(); }
void OdbcBackend::commitTrans() { notYet(); }
void OdbcBackend::rollbackTrans() { notYet(); }
ResultTable OdbcBackend::tables(const QString& catalog, const QString& schema, const QString& table, const QString& type) { notYet(); }
ResultTable OdbcBackend::columns(const QString& catalog, const QString& schema, const QString& table, const QString& column) { notYet(); }
std::vector<QString> OdbcBackend::primaryKey(const QString& table) { return {}; }
QString OdbcBackend::currentDatabase() { return {}; }
void OdbcBackend::useDatabase(const QString& name) { notYet(); }
void OdbcBackend::setIsolationLevel(long level) {  }
QString OdbcBackend::quoteName(const QString& name) const { return name; }
