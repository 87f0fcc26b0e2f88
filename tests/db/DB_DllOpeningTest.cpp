// Opening connections: a SQLite ERP file, a server that does not answer, the connection dialog
// and local files.
#include "LoopbackPorts.h"
#include "TestSupport.h"

#include "db/AccessDialog.h"
#include "db/DB_Dll.h"
#include "db/SessionVariables.h"
#include "platform/recordset/Connection.h"
#include "platform/util/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <deque>
#include <sqlite3.h>

namespace {

/// Stands for frmAcceso: records what it was shown and answers from a script.
class FakeAccessDialog : public AccessDialog {
public:
    // Records every values set it is shown and takes answers from the front of the queue. An empty
    // queue or a nullopt answer counts as cancelling and returns false; otherwise the answer
    // overwrites values.
    bool showModal(Values& values) override {
        shown.push_back(values);
        if (answers.empty())
            return false;
        std::optional<Values> answer = answers.front();
        answers.pop_front();
        if (!answer)
            return false;
        values = *answer;
        return true;
    }
    // hides and unloads count the calls, for the tests that check the dialog is put away once.
    void hide() override { ++hides; }
    void unload() override { ++unloads; }

    std::deque<std::optional<Values>> answers;
    std::vector<Values> shown;
    int hides = 0;
    int unloads = 0;
};

/// The database object as before its first opening, for a test that opens it again.
void resetDb(DB_Dll& db) {
    // The connection is closed only when its state is 1. Its errors and every parameter are then
    // cleared, so the next opening starts from the dialog's values alone.
    if (db.gCnn().state() == 1)
        db.gCnn().close();
    db.gCnn().errors().clear();
    db.gOpenFlag = false;
    db.gEsAdmin = false;
    db.gProveedor.clear();
    db.gServidor.clear();
    db.gDBName.clear();
    db.gUsuario.clear();
    db.gUserPassWord.clear();
    db.gConnString.clear();
    db.gExtended.clear();
    // gIgnoraPassWord goes back to an Empty Variant, not to empty text.
    db.gIgnoraPassWord = Variant();
}

/// Creates a small ERP database file with its users table.
void createErpFile(const QString& file) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &raw), SQLITE_OK);
    // Once wrapped, the handle is closed by sqlite3_close even when the ASSERT below returns early
    // from this void function.
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
    // Both users have empty passwords and only the first has the administrator bit; Articulos
    // gives the file a second table.
    const char* sql = "CREATE TABLE TA_USUARIOS (Nombre TEXT, Password TEXT, Administrador BIT);"
                      "INSERT INTO TA_USUARIOS VALUES ('ana', '', 1);"
                      "INSERT INTO TA_USUARIOS VALUES ('pepe', '', 0);"
                      "CREATE TABLE Articulos (Codigo TEXT PRIMARY KEY, Nombre TEXT);";
    ASSERT_EQ(sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr), SQLITE_OK);
}

// Rebuilds the connection error text from one AdoError, using the \r breaks the box uses. It reads
// gDB's server and user at call time, so it must be called while they still hold the failing
// opening's values.
QString expectedErrorBox(const AdoError& e) {
    return QStringLiteral(" Estado de Sql: %1\rNumero de Error: %2\rDescripcion: %3\rCodigo Nativo: %4\r\r\n"
                          "Nombre de Proceso: %5\r\r\n\r\n"
                          "1. Verifique el Usuario, contraseña y base de datos\r\n"
                          "2. Verifique el nombre del servidor, quizas necesite agregarle el nombre de la "
                          "instancia, por ejemplo : %6\\KORVEX\r\n"
                          "3. Verifique si el inicio de sesion para el usuario %7 existe\r\n\r\n\r\n"
                          " - Desea Intentarlo Nuevamente??? ")
        .arg(e.sqlState)
        .arg(e.number)
        .arg(e.description)
        .arg(e.nativeError)
        .arg(paths::executableName(), gDB().gServidor, gDB().gUsuario);
}

class DbOpenTest : public PromptTest {
protected:
    void SetUp() override {
        PromptTest::SetUp();
        // Each test installs a fresh fake dialog. The seam takes ownership, and m_dialog keeps a
        // pointer for inspection.
        auto dialog = std::make_unique<FakeAccessDialog>();
        m_dialog = dialog.get();
        AccessDialog::seam().install(std::move(dialog));
    }
    /// gDB's parameters for the ERP file DEMO.sqlite in the test folder.
    void useErpFile() {
        // The server text "sqlite:" plus the folder, with database DEMO, points the opening at
        // DEMO.sqlite in that folder.
        createErpFile(path(QStringLiteral("DEMO.sqlite")));
        DB_Dll& db = gDB();
        db.gServidor = QStringLiteral("sqlite:") + folder();
        db.gDBName = QStringLiteral("DEMO");
        db.gUsuario = QStringLiteral("DEMO");
        db.gUserPassWord = QStringLiteral("DEMO");
    }
    FakeAccessDialog& dialog() { return *m_dialog; }

private:
    FakeAccessDialog* m_dialog = nullptr;
};

} // namespace

TEST_F(DbOpenTest, OpensTheSqliteErpAndTestsTheAdministrator) {
    useErpFile();
    DB_Dll& db = gDB();
    const struct {
        const char* user;
        bool admin;
    } cases[] = {{"ana", true},
                 {"  ana ", true},
                 {"pepe", false},
                 {"nadie", false},
                 // The name is a value, never SQL: this one must not find the administrator's row.
                 {"x' OR '1'='1", false},
                 {"' OR Administrador = 1 --", false}};
    for (const auto& c : cases) {
        gUsuarioSistema = QString::fromUtf8(c.user);
        db.gEsAdmin = !c.admin;
        // With the last two flags true, each opening reads the administrator bit. The blanks
        // around the second name are trimmed, so it is still an administrator.
        db.OpenServerADODB(false, 3, QString(), true, true);
        EXPECT_TRUE(db.gOpenFlag) << c.user;
        EXPECT_EQ(db.gCnn().state(), 1) << c.user;
        EXPECT_EQ(db.gEsAdmin, c.admin) << c.user;
        EXPECT_EQ(db.gProveedor, QStringLiteral("SQLOLEDB"));
        // gConnString is the text built from the parameters: provider, server, database, user,
        // password and a connect timeout.
        EXPECT_EQ(db.gConnString, QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite:") + folder() +
                                      QStringLiteral(";Database =DEMO;UId=DEMO;Pwd=DEMO;Connect Timeout=5;"));
    }
    // Every call after the first found the connection open: closed once and opened again, silently.
    EXPECT_TRUE(prompts().records().empty());
}

TEST_F(DbOpenTest, AdministratorWithoutTheQuery) {
    useErpFile();
    DB_Dll& db = gDB();
    gUsuarioSistema = QStringLiteral("pepe");
    // With the fourth flag false the bit is not queried, and even a non-administrator ends up with
    // gEsAdmin true.
    db.OpenServerADODB(false, 3, QString(), false, true);
    EXPECT_TRUE(db.gEsAdmin);
    db.gEsAdmin = false;
    // With the fifth flag false instead, gEsAdmin is again set true.
    db.OpenServerADODB(false, 3, QString(), true, false);
    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_TRUE(db.gEsAdmin);
}

TEST_F(DbOpenTest, FailureAfterOpeningIsShownAndLeavesTheConnection) {
    useErpFile();
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path(QStringLiteral("DEMO.sqlite"))).constData(), &raw), SQLITE_OK);
    // Dropping the administrator column makes the bit lookup fail after the connection is made;
    // the result of this statement is not checked.
    sqlite3_exec(raw, "ALTER TABLE TA_USUARIOS DROP COLUMN Administrador", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    DB_Dll& db = gDB();
    gUsuarioSistema = QStringLiteral("ana");
    db.gEsAdmin = true;
    // The lookup reports the missing column itself; leaving it gives no administrator.
    prompts().answer(mb::Abort);
    db.OpenServerADODB(false, 3, QString(), true, true);
    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_EQ(db.gCnn().state(), 1);
    EXPECT_FALSE(db.gEsAdmin);
    ASSERT_EQ(prompts().records().size(), 1u);
    EXPECT_EQ(prompts().records()[0].style, mb::AbortRetryIgnore + mb::Critical);
}

TEST_F(DbOpenTest, GivenConnectionTextIsUsedUnchanged) {
    useErpFile();
    DB_Dll& db = gDB();
    const QString text =
        QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite:") + folder() + QStringLiteral(";Database=DEMO;");
    // gExtended is set to prove that a given connection text is stored without it.
    db.gExtended = QStringLiteral("Extra=1;");
    db.OpenServerADODB(false, 3, text, false, true);
    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_EQ(db.gConnString, text);
}

TEST_F(DbOpenTest, MissingErpFileShowsTheConnectionErrorBox) {
    useErpFile();
    DB_Dll& db = gDB();
    // The missing file NOEXISTE.sqlite makes the connection fail, and the No answer ends the
    // attempt without retrying.
    db.gDBName = QStringLiteral("NOEXISTE");
    prompts().answer(mb::No);
    db.OpenServerADODB(false, 3, QString(), true, true);
    EXPECT_FALSE(db.gOpenFlag);
    EXPECT_EQ(db.gCnn().state(), 0);
    ASSERT_EQ(prompts().records().size(), 1u);
    const PromptRecord& box = prompts().records()[0];
    EXPECT_EQ(box.style, 20);
    EXPECT_EQ(box.title, QStringLiteral(" Error de Conexion a Base de Datos"));
    ASSERT_FALSE(db.gCnn().errors().isEmpty());
    // The box text must match expectedErrorBox built from the first gathered error, so the errors
    // are kept after the failure.
    EXPECT_EQ(box.text, expectedErrorBox(db.gCnn().errors().item(0)));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("NOEXISTE.sqlite")))) << "a missing file was created";
}

TEST_F(DbOpenTest, ClosedServerPortRetriesThroughTheDialogThenGivesUp) {
    DB_Dll& db = gDB();
    // ClosedPort supplies a loopback port nobody listens on, so the opening fails quickly.
    ClosedPort closed;
    db.gServidor = QStringLiteral("127.0.0.1,%1").arg(closed.port());
    db.gDBName = QStringLiteral("DEMO");
    db.gUsuario = QStringLiteral("DEMO");
    db.gUserPassWord = QStringLiteral("DEMO");
    gUsuarioSistema = QStringLiteral("ana");
    gClaveSistema = QStringLiteral("clave");
    // Yes: the dialog comes back with the same server; the second failure is answered No.
    AccessDialog::Values same{QStringLiteral("DEMO"), db.gServidor, QStringLiteral("DEMO"), QStringLiteral("DEMO"), 0};
    dialog().answers.push_back(same);
    // First failure answered Yes, then the dialog returns the same values, then the second failure
    // is answered No: two boxes and one dialog.
    prompts().answer(mb::Yes).answer(mb::No);

    db.OpenServerADODB(false, 3, QString(), true, true);

    EXPECT_FALSE(db.gOpenFlag);
    EXPECT_EQ(db.gCnn().state(), 0);
    ASSERT_EQ(prompts().records().size(), 2u);
    for (const PromptRecord& box : prompts().records()) {
        EXPECT_EQ(box.style, 20);
        EXPECT_TRUE(box.text.startsWith(QStringLiteral(" Estado de Sql: "))) << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(QStringLiteral("por ejemplo : 127.0.0.1,"))) << box.text.toStdString();
        // The box text must not include the password part of the connection text.
        EXPECT_FALSE(box.text.contains(QStringLiteral("Pwd=")));
    }
    ASSERT_EQ(dialog().shown.size(), 1u);
    // The dialog is seeded with gDBName, the system user and gClaveSistema, not with gUsuario and
    // gUserPassWord.
    EXPECT_EQ(dialog().shown[0].TxtDbName, QStringLiteral("DEMO"));
    EXPECT_EQ(dialog().shown[0].TxtUserId, QStringLiteral("ana"));
    EXPECT_EQ(dialog().shown[0].TxtUserPassword, QStringLiteral("clave"));
    EXPECT_EQ(dialog().shown[0].CboPlataformaDB, 0);
    EXPECT_EQ(dialog().hides, 1);
    EXPECT_EQ(dialog().unloads, 1);
}

TEST_F(DbOpenTest, ClosedServerPortWithoutBoxes) {
    DB_Dll& db = gDB();
    ClosedPort closed;
    // The server is written with a colon here. With the last flag false, the failure shows no box
    // and is not retried.
    db.gServidor = QStringLiteral("127.0.0.1:%1").arg(closed.port());
    db.gDBName = QStringLiteral("DEMO");
    db.OpenServerADODB(false, 3, QString(), true, false);
    EXPECT_FALSE(db.gOpenFlag);
    EXPECT_TRUE(prompts().records().empty());
}

TEST_F(DbOpenTest, DialogCancelledOpensNothing) {
    useErpFile();
    DB_Dll& db = gDB();
    // A nullopt answer cancels the dialog shown before opening because the first argument is true;
    // the dialog is still unloaded once.
    dialog().answers.push_back(std::nullopt);
    db.OpenServerADODB(true, 3, QString(), true, true);
    EXPECT_FALSE(db.gOpenFlag);
    EXPECT_EQ(db.gCnn().state(), 0);
    EXPECT_EQ(dialog().unloads, 1);

    // With no dialog installed there is nobody to ask: the same as cancelling.
    AccessDialog::seam().install(nullptr);
    db.OpenServerADODB(true, 3, QString(), true, true);
    EXPECT_FALSE(db.gOpenFlag);
}

TEST_F(DbOpenTest, DialogValuesBecomeTheParameters) {
    useErpFile();
    DB_Dll& db = gDB();
    gUsuarioSistema = QStringLiteral("ana");
    dialog().answers.push_back(AccessDialog::Values{QStringLiteral("DEMO"), QStringLiteral("sqlite:") + folder(),
                                                    QStringLiteral("DEMO"), QStringLiteral("DEMO"), 0});
    db.OpenServerADODB(true, 3, QString(), true, true);
    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_TRUE(db.gEsAdmin);
    EXPECT_EQ(db.gProveedor, QStringLiteral("SQLOLEDB"));

    // Oracle: "#" is added once, and the Oracle text is built (no Oracle driver here: it fails).
    resetDb(db);
    // resetDb keeps the SQLite opening from leaking into these passes. A server with no '#' gets
    // one, one with '#' keeps its single one, and either way the text is built with the database
    // name as Data Source.
    for (const char* server : {"orasrv", "ora#srv"}) {
        dialog().answers.push_back(AccessDialog::Values{QStringLiteral("ORCL"), QString::fromUtf8(server),
                                                        QStringLiteral("u"), QStringLiteral("p"), 1});
        db.OpenServerADODB(true, 3, QString(), true, false);
        EXPECT_FALSE(db.gOpenFlag);
        EXPECT_EQ(db.gProveedor, QStringLiteral("OraOLEDB.Oracle.1"));
        EXPECT_EQ(db.gServidor.count(u'#'), 1) << server;
        EXPECT_EQ(db.gConnString, QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=u;Password=p;"));
    }
}

TEST_F(DbOpenTest, LocalFileAskedAndOpened) {
    createErpFile(path(QStringLiteral("local.sqlite")));
    DB_Dll& db = gDB();
    // With gDBName empty, OpenLocalADODB asks for a file through a box titled for finding the
    // database, filtered on *.sqlite. The chosen path becomes gDBName.
    db.gProveedor = db.pJETOLEDB40();
    prompts().file(path(QStringLiteral("local.sqlite")));
    db.OpenLocalADODB(QString(), QStringLiteral("User ID"), QStringLiteral("Jet OLEDB:Database Password"));
    EXPECT_EQ(db.gCnn().state(), 1);
    EXPECT_EQ(db.gDBName, path(QStringLiteral("local.sqlite")));
    // The two key names passed in become the user and password keys of the text, both with empty
    // values.
    EXPECT_EQ(db.gConnString, QStringLiteral("PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =") +
                                  path(QStringLiteral("local.sqlite")) +
                                  QStringLiteral(";User ID=;Jet OLEDB:Database Password=;"));
    ASSERT_EQ(prompts().records().size(), 1u);
    EXPECT_EQ(prompts().records()[0].title, QStringLiteral("Buscar Base de Datos"));
    EXPECT_TRUE(prompts().records()[0].text.contains(QStringLiteral("*.sqlite")));
}

TEST_F(DbOpenTest, LocalFileMissingOrForeignAsksAgainUntilCancelled) {
    DB_Dll& db = gDB();
    db.gProveedor = db.pJETOLEDB40();
    db.gDBName = path(QStringLiteral("falta.sqlite"));
    writeFile(path(QStringLiteral("texto.sqlite")), QByteArray("esto no es una base de datos\n").repeated(200));
    // The missing file and then the text file that is no database each bring the file prompt back;
    // the nullopt answer ends it with nothing opened.
    prompts().file(path(QStringLiteral("texto.sqlite"))).file(std::nullopt);
    db.OpenLocalADODB(QString(), QStringLiteral("User ID"), QStringLiteral("Password"));
    EXPECT_EQ(db.gCnn().state(), 0);
    ASSERT_EQ(prompts().records().size(), 2u);
    for (const PromptRecord& r : prompts().records())
        EXPECT_EQ(r.kind, PromptRecord::Kind::OpenFile);
    // Neither failed attempt may create the missing file.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("falta.sqlite"))));
}

TEST_F(DbOpenTest, LocalFileOtherErrorIsShown) {
    DB_Dll& db = gDB();
    // An unknown provider is a different failure: one critical box whose text starts with the
    // error number the test expects.
    db.gProveedor = QStringLiteral("Proveedor.Inexistente");
    db.gDBName = path(QStringLiteral("x.sqlite"));
    prompts().answer(mb::Ok);
    db.OpenLocalADODB(QString(), QStringLiteral("User ID"), QStringLiteral("Password"));
    EXPECT_EQ(db.gCnn().state(), 0);
    ASSERT_EQ(prompts().records().size(), 1u);
    EXPECT_EQ(prompts().records()[0].style, mb::Critical);
    EXPECT_TRUE(prompts().records()[0].text.startsWith(QStringLiteral("3706  ")))
        << prompts().records()[0].text.toStdString();
}

// gDB is process state: a test guard closes the connection opened under it, with the errors it gathered, and puts
// the parameters back, so no test reaches the next one's database; a connection open before the guard stays open.
TEST_F(DbOpenTest, TheTestGuardClosesWhatWasOpenedUnderItAndKeepsWhatWasOpenBefore) {
    useErpFile();
    DB_Dll& db = gDB();
    {
        // The guard records gDB's state: parameters are restored, and a connection opened inside
        // is closed along with the errors it gathered.
        ProcessStateGuard guard;
        db.OpenServerADODB(false, 3, QString(), false, false);
        ASSERT_TRUE(db.gOpenFlag);
        db.gDBName = QStringLiteral("OTRA");
        long affected = 0;
        // EjecutaConsultaSQL takes its statement by reference, so it is held in a variable. The
        // failing query leaves errors for the guard to clear.
        QString statement = QStringLiteral("SELECT * FROM NoExiste");
        db.EjecutaConsultaSQL(statement, affected);
        ASSERT_FALSE(db.gCnn().errors().isEmpty());
    }
    EXPECT_EQ(db.gCnn().state(), ado::StateClosed);
    EXPECT_TRUE(db.gCnn().errors().isEmpty());
    EXPECT_FALSE(db.gOpenFlag);
    EXPECT_EQ(db.gDBName, QStringLiteral("DEMO"));
    EXPECT_TRUE(db.gConnString.isEmpty());

    db.OpenServerADODB(false, 3, QString(), false, false);
    ASSERT_TRUE(db.gOpenFlag);
    {
        // A connection already open before the guard stays open; only the changed server is put
        // back.
        ProcessStateGuard guard;
        db.gServidor = QStringLiteral("otro");
    }
    EXPECT_EQ(db.gCnn().state(), ado::StateOpen);
    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_EQ(db.gServidor, QStringLiteral("sqlite:") + folder());
}
