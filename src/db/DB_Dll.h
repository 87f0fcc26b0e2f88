#pragma once

#include "db/SqlDialect.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/Variant.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ClsDialogo;
class Connection;
class Recordset;
class RowStream;

/// The one facade through which the program reaches a relational database: the connection, its
/// parameters and login state, the opening of the connection, value quoting, the per-user views,
/// the Oracle dialect, the script runner and the class's own error routine.
class DB_Dll {
public:
    DB_Dll();
    ~DB_Dll();
    DB_Dll(const DB_Dll&) = delete;
    DB_Dll& operator=(const DB_Dll&) = delete;

    // ---- public variables, in their declared order ----------------------------------------
    /// File-open dialog that asks for the local database file.
    ClsDialogo& CmdDlg();
    /// The connection is open.
    bool gOpenFlag = false;
    /// Kept for the interface: it chose where a local file's database password came from, and the
    /// SQLite files that stand for local databases have none.
    Variant gIgnoraPassWord;
    /// The connection; created on first use, so it is never empty.
    Connection& gCnn();
    std::unique_ptr<Recordset> glrcs; ///< kept for the interface; nothing uses it
    Variant gCursorLocation;          ///< kept for the interface; nothing reads it
    QString gProveedor;               ///< OLE DB provider name
    QString gDsn;                     ///< kept for the interface; nothing reads it
    QString gServidor;                ///< server name; one that contains "#" marks an Oracle connection
    QString gDBName;                  ///< database name (Oracle: data source; local file: its path)
    QString gUsuario;                 ///< database login name
    bool gEsAdmin = false;            ///< the session user is an administrator
    QString gUserPassWord;            ///< database login password
    QString gConnString;              ///< the connection text in use
    QString gExtended;                ///< appended to every SQL Server and local-file connection text built here
    QString gLogErr;                  ///< error-log path chosen by the caller (ArchivoErrores)
    bool ParametrosSQL = false;       ///< kept for the interface; nothing reads it

    // ---- provider names -----------------------------------------------------------------------
    QString pJETOLEDB40() const { return QStringLiteral("Microsoft.Jet.OLEDB.4.0"); }
    QString pJETOLEDB35() const { return QStringLiteral("Microsoft.Jet.OLEDB.3.51"); }
    QString pSQLOLEDB() const { return QStringLiteral("SQLOLEDB"); }

    // ---- opening ------------------------------------------------------------------------------
    /// Opens gCnn on a server database; the caller reads gOpenFlag (and gEsAdmin) afterwards.
    /// PideParametrosSQL asks for the parameters in the connection dialog first; a non-blank
    /// ConnString is used as given; ValidaAdmin runs the administrator test; MuestraError shows the
    /// error boxes (and reads the user's row for the administrator test).
    void OpenServerADODB(bool PideParametrosSQL, long lCursor, const QString& ConnString, bool ValidaAdmin,
                         bool MuestraError);
    /// Opens gCnn on a local database file (a SQLite file here); asks for the file when gDBName is
    /// empty. CadenaID and CadenaPWD are the key names of the user and the password in the text.
    void OpenLocalADODB(const QString& ConnString, const QString& CadenaID, const QString& CadenaPWD);

    // ---- lookups and schema used by the opening -----------------------------------------------
    /// Whether a table or view of that name exists (letter case and surrounding blanks ignored).
    bool ExisteTablaDB(const QString& Tabla);
    /// The text of column CampoDevuelto in the first row whose Campo equals ValorBuscado; the empty
    /// text when there is none. The value reaches the statement as a quoted literal. IgnoraError: any
    /// failure gives the empty text, without a box and without a reconnection.
    Variant DatosTabla(const QString& Tabla, const QString& ValorBuscado, const QString& CampoDevuelto,
                       const QString& Campo = QStringLiteral("Codigo"), Variant Tipodato = Variant(8),
                       const QString& Condicion = QString(), bool UsaTrim = true, bool IgnoraError = false);

    // ---- connection texts ---------------------------------------------------------------------
    /// The server connection text built from the parameters: Oracle when gServidor holds "#",
    /// SQL Server otherwise.
    QString serverConnectionString() const;
    /// The local-file connection text; the user and password go under the given key names.
    QString localConnectionString(const QString& CadenaID, const QString& CadenaPWD) const;
    /// The dialect of this object's own connection, asked of the connection (once open, the server it
    /// reached; before, the provider or driver gConnString names): Oracle, MySQL, else SQL Server.
    SqlDialect connectionDialect() const;

    // ---- values into SQL ----------------------------------------------------------------------
    /// The literal for a value. Tipo "@" is a number ("." as decimal point, null as 0), "'" a text
    /// (quotes inside doubled, null as NULL); any other kind pastes the value's text unquoted.
    /// `dialect` says where the literal goes (Default: this object's connection).
    QString SQLValue(const Variant& valor, const QString& Tipo = QStringLiteral("'"),
                     SqlDialect dialect = SqlDialect::Default) const;
    QString SQLValue2(const Variant& valor, const QString& Tipo = QStringLiteral("'"),
                      SqlDialect dialect = SqlDialect::Default) const;

    // ---- ADO type codes -----------------------------------------------------------------------
    bool adodate(const Variant& Qtype) const;
    bool ADOText(const Variant& Qtype) const;
    bool ADONumeric(const Variant& Qtype) const;
    bool ADOCurrency(const Variant& Qtype) const;
    bool ADOBoolean(const Variant& Qtype) const;
    /// "'" for date and text codes, empty otherwise.
    QString ADOComilla(const Variant& Qtype) const;

    // ---- object names -------------------------------------------------------------------------
    QString AddBrackets(const QString& rObjName) const;
    QString StripBrackets(const QString& rsObjName) const;
    QString StripConnect(const QString& rsTblName) const;
    /// Drops everything up to the first "."; writes the result back into the argument.
    QString StripOwner(QString& rsTblName) const;
    QString stSTF(QString& rsName, int16_t rnPart) const;
    /// The folder of a path, without its last separator ("\" or "/"); empty when there is none.
    QString StripFileName(const QString& rsFileName) const;
    /// Kept for the interface; they do nothing.
    void QConsulta(const QString& TB, const Variant& Rsp, const QString& Cl1, const QString& Cl2,
                   const QString& CmpDisplay = QStringLiteral("Codigo"), const Variant& SQLWHERE = Variant()) const;
    void QGridConsulta(const QString& Sentencia, const QString& CampoDevuelto1, const QString& gCnnString,
                       const Variant& CampoDevuelto2 = Variant(), const Variant& CampoDevuelto3 = Variant()) const;

    // ---- per-user views and Oracle dialect ----------------------------------------------------
    /// Non-administrators read the restricted "SS_" views of the confidential tables; the
    /// "@Admin_" marker is removed.
    QString SS_TSinonimos(const QString& statement) const;
    /// The statement in Oracle syntax when this object's connection is an Oracle one.
    QString ORACLE_Dicc(const QString& valor) const;
    /// Executables of sibling programs that read V_TA_DEPOSITO / V_TA_FAMILIAS unrestricted
    /// (configuration of the suite; empty unless set).
    static QStringList& programsWithoutDepositoView();
    static QStringList& programsWithoutFamiliasView();

    // ---- error routine ------------------------------------------------------------------------
    Variant ArchivoErrores() const { return Variant(gLogErr); }
    void setArchivoErrores(const Variant& vNewValue) { gLogErr = vNewValue.toString(); }
    /// Shows the error (style 18 when Botones is missing), appends a line to the error log and
    /// returns the answer; 0 without a box or a line when the error number is 0.
    int TratamientoErrores(const ErrorInfo& CodErr, const Variant& Botones = Variant(),
                           const Variant& Rutina = Variant());
    /// The log this object writes: gLogErr, or "KXERR.LOG" in the program folder.
    QString errorLogPath() const;

    // ---- script runner ------------------------------------------------------------------------
    /// Runs a script one statement at a time on gCnn: transaction statements become transaction
    /// calls, the other statements go through ORACLE_Dicc. The script is consumed from the front:
    /// when a statement fails the error is raised and `script` begins with that statement. Adds the
    /// rows each statement affected to RecordsAffected. Returns the empty text.
    QString EjecutaScriptSQL(QString& script, long& RecordsAffected);
    /// Empties the statement (and the caller's variable) when it holds "SET NOCOUNT" or
    /// "IF NOT EXIST".
    QString DescartaSentenciaSQL(QString& SentenciaSQL) const;

    // ---- statement execution and recordsets ---------------------------------------------------
    /// Runs a statement or script on gCnn; the statement comes back prepared ("@Admin_" removed or
    /// the restricted views applied). Never raises: a failure stays in gCnn().errors().
    /// A statement is sent again after a reconnection only when it cannot have reached the server (a
    /// write goes only over a link checked alive just before; one found dead is reconnected silently,
    /// then the operator is asked, and No ends the program) or when it writes nothing. A write whose
    /// link dropped while it ran is not sent again: it fails with SQLSTATE adoerr::StateOutcomeUnknown
    /// and its caller decides. Inside a transaction (the connection's, or a statement naming TRANS) a
    /// lost link is never reconnected here: the statement fails and the caller rolls back.
    void EjecutaConsultaSQL(QString& SentenciaSQL, long& RecordsAffected, Recordset* LRCS = nullptr);
    /// As EjecutaConsultaSQL after making sure the connection is open (a box when it cannot be).
    void EjecutaConsultaRSQL(QString& SentenciaSQL, long& RecordsAffected, Recordset* LRCS = nullptr);
    /// Opens LRCS (client-side, read into memory) on the statement rewritten for the user's views
    /// (written back into SentenciaSQL), on Conexionactiva or gCnn. Errors are handled here: the
    /// reconnect protocol for a lost link (at most two silent reconnections per call, none inside a
    /// transaction; a statement that writes is sent again only as EjecutaConsultaSQL would), the
    /// error box for the rest (the recordset stays closed).
    void AbrirRecordset(QString& SentenciaSQL, Recordset& LRCS, Connection* Conexionactiva = nullptr,
                        int CursorType = 0, int LockType = 1, long Options = -1, bool ConvOracle = true);
    /// As AbrirRecordset on gCnn, for a result read forward one row at a time and never held whole
    /// (RowStream): the same rewriting, reconnection and error box around the opening. A failure while the
    /// rows are read raises to the caller. True when the stream is open.
    bool openRowStream(QString& SentenciaSQL, RowStream& stream, bool ConvOracle = true);
    /// Closes the recordset when it is open (a pending edit is dropped first).
    void CierraRecordset(Recordset& LrcsTemp);

    // ---- keeping the connection ---------------------------------------------------------------
    /// Opens gCnn with gConnString when it is not open; true when it is open afterwards.
    bool AsegurarConexion();
    /// Closes and reopens gCnn with short time-outs; true when it is open again.
    bool ReintentaConectar();

    // ---- lookups ------------------------------------------------------------------------------
    /// Whether a row with the value exists (column trimmed for text); with LRCS it stays open on it.
    bool ExisteEnTabla(const QString& Tabla, const QString& ValorBuscado,
                       const QString& Campo = QStringLiteral("Codigo"), Recordset* LRCS = nullptr,
                       const Variant& Tipodato = Variant(8), const QString& Condicion = QString(),
                       bool SoloLectura = true);
    /// As ExisteEnTabla, comparing the column untrimmed, always on gDB's connection.
    bool ExisteEnTablaST(const QString& Tabla, const QString& ValorBuscado,
                         const QString& Campo = QStringLiteral("Codigo"), Recordset* LRCS = nullptr,
                         const Variant& Tipodato = Variant(8), const QString& Condicion = QString(),
                         bool SoloLectura = false);
    /// The highest value of the column as a number (0 for a maximum over no rows); raises on errors.
    Variant BuscaUltimoCodigo(const QString& QueTabla, const QString& QueCampo, const Variant& Tipo = Variant(8),
                              const QString& Condicion = QString());
    /// Largest value of a column (a number unless Tipo is 7); Empty when there is no row. Article
    /// codes starting with "0" are passed over, and Condicion is extended to say so. Raises on errors.
    Variant BuscaMaximo(const QString& QueTabla, const QString& QueCampo, const Variant& Tipo = Variant(),
                        QString* Condicion = nullptr);
    /// Smallest value of a column as a number; Empty when there is no row. Raises on errors.
    Variant BuscaMinimo(const QString& QueTabla, const QString& QueCampo, const Variant& Tipo = Variant(),
                        QString* Condicion = nullptr);

    // ---- schema -------------------------------------------------------------------------------
    /// Whether the table has the column (always true on Oracle).
    bool ExisteCampoDB(const QString& Tabla, const QString& Campo);
    /// Adds a column with its null rule and, when given, a named default.
    void AddField(const QString& Tabla, const QString& Campo, const QString& Tipo, bool PermiteNulos,
                  const Variant& ValorDefault = Variant());
    /// Adds the column when the table exists and lacks it (and Agregar is set); always true.
    bool VerCampoDB(const QString& Tabla, const QString& Campo, bool Agregar = true, const QString& Tipo = QString(),
                    bool PermiteNulos = false, const Variant& ValorDefault = Variant());

private:
    /// What a lookup does after a lost link: run its step again, or treat the error as any other.
    enum class LookupLinkLoss { Retry, OtherError };
    /// What the connection-loss analysis decided.
    enum class LinkLoss {
        NotTheLink,  ///< the error is not a lost link (or may not be reconnected): the caller's ordinary path
        Reconnected, ///< the link is back: the failed step may run again
        EndProgram,  ///< the operator chose to close the program, or reconnecting failed
    };
    /// `silentReconnections` counts the silent reconnections of the calling routine's current call.
    LinkLoss AnalizaErrorConexion(int32_t number, int& silentReconnections, const QString& routine);
    bool ReconectarConAviso(int Intentos, const QString& Mensaje);
    void prepareStatement(QString& SentenciaSQL) const;
    void dropTruncationWarning(const QString& SentenciaSQL);
    void executeOnConnection(QString& SentenciaSQL, long& RecordsAffected, Recordset* LRCS);
    bool openRecordset(QString& SentenciaSQL, Recordset& LRCS, Connection* Conexionactiva, int CursorType, int LockType,
                       long Options, bool ConvOracle, bool quietly);
    /// AbrirRecordset's steps (rewriting, connection, reconnection, error box) around `open`, which runs the
    /// statement; `close` drops what an earlier open left, `clientSide` asks for a client-side cursor.
    void openWithSteps(QString& SentenciaSQL, Connection* Conexionactiva, bool ConvOracle, bool quietly,
                       const std::function<void()>& close, const std::function<void()>& clientSide,
                       const std::function<void(const QString&, Connection&)>& open);
    /// The statement writes nothing, so sending it again after its link dropped is harmless.
    static bool isRepeatable(const QString& statement, const Connection& cnn);
    bool mayReconnect(const QString& statement);
    static bool linkIsDown(Connection& cnn);
    static bool linkWasLost(const Connection& cnn);
    bool reconnectToResend(int& reconnections, const QString& routine);
    static void markFailure(Connection& cnn, const QString& routine, const QString& description,
                            const QString& sqlState);
    void recordFailure(const QString& routine, const QString& description, const QString& sqlState);
    static QString unknownOutcomeText();
    static QString linkLostText();
    static LookupLinkLoss handleLookupLinkLoss(DB_Dll& owner, int& silentReconnections, bool forDatosTabla);
    static int askAboutOtherError(const RuntimeError& e);
    bool rowExists(bool st, const QString& Tabla, const QString& ValorBuscado, const QString& Campo, Recordset* LRCS,
                   const Variant& Tipodato, const QString& Condicion, bool SoloLectura);
    QString existsStatement(bool st, const QString& Tabla, const QString& ValorBuscado, const QString& Campo,
                            int typeNumber, const QString& Condicion) const;
    QString textLiteral(const QString& valor) const;
    QString dateLiteral(const QString& valor);
    bool findInSchema(int schema, const std::vector<Variant>& restrictions, const QString& column,
                      const QString& wanted, const QString& routine);

    /// The main object (gDB): as in the original, the routines of every object read its parameters (server,
    /// user, provider) and use its table test and error routine.
    static DB_Dll& mainObject();

    // Whether the lost-connection question is on screen; it lives as long as the object. (The silent
    // reconnections are counted per call, so that no call can loop.)
    bool m_reconnectQuestionShown = false;
    bool accessDialogStep();
    bool localFileStep();
    void administratorTest(bool MuestraError);

    std::unique_ptr<ClsDialogo> m_cmdDlg;
    std::unique_ptr<Connection> m_cnn;
};

/// The process-wide database objects, each created on first use and kept until the process ends. Their parameters
/// and whether their connections are open are process state (see processstate in platform/util/Seam.h).
DB_Dll& gDB();
DB_Dll& gDBEstadisticas();
DB_Dll& gDBConsultas();
DB_Dll& gDBAuxiliar();
