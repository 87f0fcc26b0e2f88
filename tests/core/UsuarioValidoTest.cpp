// The user check and start-up's login attempts, on a copy of the sample ERP.
#include "StartupFixture.h"

#include "core/ProcessEnd.h"
#include "core/UsuarioValido.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/util/RunMode.h"

#include <QRegularExpression>

namespace {

class UsuarioValidoTest : public ConnectedStartupTest {
protected:
    // Builds the SQL by string substitution and stores storedPassword exactly as given. Callers
    // run Codificar on it when the check should be able to decode it. The family goes to SISTEMA
    // and the flag goes in as 1 or 0.
    void addUser(const QString& name, const QString& storedPassword, const QString& family, bool administrator) {
        erp(QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, Password, SISTEMA, Administrador) VALUES ('%1', '%2', "
                           "'%3', %4)")
                .arg(name, storedPassword, family)
                .arg(administrator ? 1 : 0));
    }
    // Counts the rows the login flow writes for a failed attempt: action type 'A' with the failure
    // text in SYSTEMUSER.
    int failedAttemptRows() {
        return count(QStringLiteral("V_MV_CPTEACCIONES"),
                     QStringLiteral("WHERE Tipo_accion = 'A' AND SYSTEMUSER = 'Intento de inicio de sesion fallido'"));
    }
    // A dialog answer for the fixture's Database on the test server with the given user and
    // password. The trailing 0 is passed as it stands.
    AccessDialog::Values typed(const QString& user, const QString& password) {
        return {QString::fromLatin1(Database), server(), user, password, 0};
    }
};

// Cases show that the password compare ignores case and blanks around the name are trimmed. Only
// the families the program knows are accepted: ORVO is let in, CONTABLE is refused. An empty
// stored password accepts an empty one typed. "demo" with the SQL password is valid and
// administrator.
TEST_F(UsuarioValidoTest, ChecksTheUsersPasswordAndTheDatabasesOwnLogin) {
    const ClsHerramientas& h = ClsHerramientas::instance();
    addUser(QStringLiteral("WEBMASTER"), h.Codificar(QStringLiteral("orvo-clave")), QStringLiteral("ORVO"), false);
    addUser(QStringLiteral("CONTADOR"), h.Codificar(QStringLiteral("libros")), QStringLiteral("CONTABLE"), false);
    addUser(QStringLiteral("SINCLAVE"), QString(), QStringLiteral("rk512tw"), false);
    // The stored value is not something Codificar produced, so an empty typed password must not
    // match it.
    addUser(QStringLiteral("AJENO"), QStringLiteral("dGV4dG8gZGUgb3RybyBwcm9ncmFtYQ"), QStringLiteral("rk512tw"), true);
    // Encodes the empty password, then swaps the middle character between 'A' and 'B'. The stored
    // value is then a damaged encoding that must not pass for an empty password.
    QString tampered = h.Codificar(QString());
    tampered[tampered.size() / 2] = tampered[tampered.size() / 2] == u'A' ? u'B' : u'A';
    addUser(QStringLiteral("ALTERADO"), tampered, QStringLiteral("rk512tw"), true);

    const struct Case {
        const char* name;
        QString user;
        QString password;
        bool valid;
        bool administrator;
    } cases[] = {
        {"administrator", Supervisor, SupervisorPassword, true, true},
        {"password in another case", Supervisor, SupervisorPassword.toLower(), true, true},
        {"administrator, wrong password", Supervisor, QStringLiteral("otra"), false, false},
        {"name with blanks around", QStringLiteral("  ") + Vendedor + u' ', VendedorPassword, true, false},
        {"plain user", Vendedor, VendedorPassword, true, false},
        {"unknown user", QStringLiteral("NADIE"), QString(), false, false},
        {"user of the other family the program knows", QStringLiteral("WEBMASTER"), QStringLiteral("ORVO-CLAVE"), true,
         false},
        {"user of another family", QStringLiteral("CONTADOR"), QStringLiteral("libros"), false, false},
        {"user with no stored password", QStringLiteral("SINCLAVE"), QString(), true, false},
        {"password stored by another program, nothing typed", QStringLiteral("AJENO"), QString(), false, false},
        {"changed stored password, nothing typed", QStringLiteral("ALTERADO"), QString(), false, false},
        {"the database with the SQL password", QStringLiteral("demo"), QStringLiteral("DEMO"), true, true},
        {"the database with another password", QStringLiteral("DEMO"), QStringLiteral("x"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The database's own login leaves the flag as the opening left it: start it true to see that.
        gDB().gEsAdmin = gUserIsAdministrator = true;
        gUsuarioSistema = QStringLiteral("antes");
        // For every rejected case both flags end false although they began true, so a failed check
        // clears them.
        EXPECT_EQ(UsuarioValido(c.user, c.password), c.valid);
        EXPECT_EQ(gDB().gEsAdmin, c.administrator);
        EXPECT_EQ(gUserIsAdministrator, c.administrator);
    }
}

// The ErpSqlClave setting replaces the default SQL password, the database name. DEMO/DEMO is then
// refused, DEMO/S3CRETA is accepted, because case is ignored, and gUsuarioSistema becomes DEMO.
TEST_F(UsuarioValidoTest, TheDatabasesOwnLoginFollowsTheSettings) {
    ASSERT_TRUE(ProgramSettings::instance().setValue(QStringLiteral("ErpSqlClave"), QStringLiteral("s3creta")));
    EXPECT_FALSE(UsuarioValido(QStringLiteral("DEMO"), QStringLiteral("DEMO")));
    EXPECT_TRUE(UsuarioValido(QStringLiteral("DEMO"), QStringLiteral("S3CRETA")));
    EXPECT_EQ(gUsuarioSistema, QStringLiteral("DEMO"));
}

// The starting credentials fail with box 0, titled "Atencion!". The three dialog tries each fail
// with an information box, and box 4 says there were too many attempts. Four checks fail, but
// three failure rows are expected.
TEST_F(UsuarioValidoTest, ThreeWrongAttemptsEachLeaveABoxAndARowThenTheProgramEnds) {
    gUsuarioSistema = Supervisor;
    gClaveSistema = QStringLiteral("mal");
    for (int i = 0; i < 3; ++i)
        dialog().answers.push_back(typed(Supervisor, QStringLiteral("mal %1").arg(i)));
    // Five OK answers, one for each box the run shows.
    prompts().answer(mb::Ok).answer(mb::Ok).answer(mb::Ok).answer(mb::Ok).answer(mb::Ok);

    // In tests, ending the program throws TerminateCalled with the exit code. If checkLogin
    // returns instead, the test fails.
    try {
        checkLogin();
        FAIL() << "the program went on";
    } catch (const TerminateCalled& t) {
        EXPECT_EQ(t.exitCode, static_cast<int>(ExitStatus::StartupFailed));
    }
    const auto& boxes = prompts().records();
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(boxes[0].text,
              QStringLiteral("El usuario o clave en la base de datos es incorrecto!\r\nIntentelo nuevamente"));
    EXPECT_EQ(boxes[0].title, QStringLiteral("Atencion!"));
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(boxes[i].text, QStringLiteral("Usuario o Clave incorrecta"));
        EXPECT_EQ(boxes[i].style, mb::Information);
    }
    EXPECT_EQ(
        boxes[4].text,
        QStringLiteral("Demasiados intentos para iniciar sesion!\r\nComuniquese con el administrador de sistemas"));
    EXPECT_EQ(failedAttemptRows(), 3);
    // Each showing offers what was typed last.
    ASSERT_EQ(dialog().shown.size(), 3u);
    // Each showing is filled from the last credentials tried: first the starting "mal", then the
    // typed "mal 0" and "mal 1".
    EXPECT_EQ(dialog().shown[0].TxtUserPassword, QStringLiteral("mal"));
    EXPECT_EQ(dialog().shown[2].TxtUserPassword, QStringLiteral("mal 1"));
    EXPECT_EQ(dialog().shown[2].TxtDbName, QStringLiteral("DEMO"));
    // The log records that the user could not enter, but never the typed password.
    EXPECT_TRUE(errorLog().contains(QStringLiteral("no pudo ingresar")));
    EXPECT_FALSE(errorLog().contains(QStringLiteral("mal 2"))) << "a password reached the log";
    EXPECT_FALSE(gDB().gEsAdmin);
}

// The first dialog answer is wrong again and the second is the supervisor's. The outcome is
// Accepted, the session globals take the dialog's values, and the admin flag follows the new user.
TEST_F(UsuarioValidoTest, TheDialogCanPutThingsRight) {
    gUsuarioSistema = Vendedor;
    gClaveSistema = QStringLiteral("mal");
    dialog().answers.push_back(typed(Vendedor, QStringLiteral("tampoco")));
    dialog().answers.push_back(typed(Supervisor, SupervisorPassword));
    prompts().answer(mb::Ok).answer(mb::Ok);

    EXPECT_EQ(checkLogin().kind, LoginOutcome::Kind::Accepted);
    EXPECT_EQ(gUsuarioSistema, Supervisor);
    EXPECT_EQ(gClaveSistema, SupervisorPassword);
    EXPECT_TRUE(gDB().gEsAdmin);
    EXPECT_EQ(failedAttemptRows(), 1);
}

// When the dialog names a different database, checkLogin does not check the user there. It returns
// Reconnect with that database and server, so the caller can connect anew.
TEST_F(UsuarioValidoTest, ADialogNamingAnotherDatabaseAsksToConnectThere) {
    gUsuarioSistema = Vendedor;
    gClaveSistema = QString();
    AccessDialog::Values other = typed(Vendedor, VendedorPassword);
    other.TxtDbName = QStringLiteral("SUCURSAL");
    dialog().answers.push_back(other);
    prompts().answer(mb::Ok);

    const LoginOutcome outcome = checkLogin();
    EXPECT_EQ(outcome.kind, LoginOutcome::Kind::Reconnect);
    EXPECT_EQ(outcome.dbName, QStringLiteral("SUCURSAL"));
    EXPECT_EQ(outcome.server, server());
}

TEST_F(UsuarioValidoTest, CancellingOrHavingNobodyToAskEndsWithoutAnotherBox) {
    // Both passes must end after the one box for the wrong starting password. Cancelling and
    // running unattended write different reasons to the log.
    for (const bool unattended : {false, true}) {
        SCOPED_TRACE(unattended ? "unattended" : "cancelled");
        gUsuarioSistema = Supervisor;
        gClaveSistema = QStringLiteral("mal");
        // Unattended, the dialog is there but never shown.
        SeamOverride<RunMode> mode(runmode::seam(), unattended ? RunMode::Unattended : RunMode::Interactive);
        if (!unattended)
            dialog().answers.push_back(std::nullopt);
        prompts().answer(mb::Ok);
        const size_t before = prompts().records().size();
        EXPECT_THROW(checkLogin(), TerminateCalled);
        EXPECT_EQ(prompts().records().size(), before + 1);
    }
    EXPECT_EQ(failedAttemptRows(), 0);
    EXPECT_TRUE(errorLog().contains(QStringLiteral("Se cancelo el ingreso")));
    EXPECT_TRUE(errorLog().contains(QStringLiteral("nadie puede escribir otro")));
}

// The ERP's stored passwords are encrypted with the key of the installation that stored them. Where this
// program folder has another key, or none (a fresh install), the right password cannot be checked: the person is
// told that, with the setting to copy, never that the password is wrong. Copying the key puts it right.
TEST_F(UsuarioValidoTest, AStoredPasswordThisInstallationCannotDecodeIsToldAsSuch) {
    const QString conf = path(QStringLiteral("EM_Tavelin.conf"));
    const QString sampleConf = readAll(conf);
    // A well-formed key that is not the one the sample's passwords were stored with.
    const QString otherKey = QStringLiteral("[EM_Tavelin]\nClaveCodificacion=\"%1\"\n")
                                 .arg(QString::fromLatin1(QByteArray(32, '\x5a').toBase64()));
    const struct Case {
        const char* name;
        QString conf; ///< this program folder's settings file; empty: none
        bool accepted;
    } cases[] = {
        {"another installation's key", otherKey, false},
        {"a fresh install without a key", QString(), false},
        {"the key copied from the installation that stored the password", sampleConf, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings file is deleted first. An empty conf then means no settings file at all, as
        // in a fresh install.
        QFile::remove(conf);
        if (!c.conf.isEmpty())
            writeFile(conf, c.conf.toUtf8());
        // The log is removed so errorLog() shows only this case's lines.
        QFile::remove(path(QString::fromLatin1(errorlog::FileName)));
        const size_t before = prompts().records().size();
        gUsuarioSistema = Supervisor;
        gClaveSistema = SupervisorPassword;
        // With the right key, the direct check and the full login both accept and show no box.
        if (c.accepted) {
            EXPECT_EQ(checkUser(Supervisor, SupervisorPassword), UserCheck::Accepted);
            EXPECT_EQ(checkLogin().kind, LoginOutcome::Kind::Accepted);
            EXPECT_EQ(prompts().records().size(), before);
            continue;
        }
        // checkUser tells an undecodable stored password apart from a wrong one, while
        // UsuarioValido folds it into plain false.
        EXPECT_EQ(checkUser(Supervisor, SupervisorPassword), UserCheck::StoredPasswordUnreadable);
        EXPECT_FALSE(UsuarioValido(Supervisor, SupervisorPassword));
        // The person types the right password in the dialog, then gives up.
        dialog().answers.push_back(typed(Supervisor, SupervisorPassword));
        dialog().answers.push_back(std::nullopt);
        prompts().answer(mb::Ok).answer(mb::Ok);
        EXPECT_THROW(checkLogin(), TerminateCalled);
        const auto& boxes = prompts().records();
        // Two boxes per case: one for the starting credentials and one for the dialog attempt.
        ASSERT_EQ(boxes.size(), before + 2);
        for (size_t i = before; i < boxes.size(); ++i) {
            EXPECT_TRUE(boxes[i].text.contains(QStringLiteral("ClaveCodificacion"))) << boxes[i].text.toStdString();
            // Where the log is, as the program's other boxes say it; and written as they are, without accents.
            EXPECT_TRUE(boxes[i].text.contains(path(QStringLiteral("KXERR.LOG")))) << boxes[i].text.toStdString();
            EXPECT_FALSE(boxes[i].text.contains(QRegularExpression(QStringLiteral("[áéíóúñÁÉÍÓÚÑ]"))))
                << boxes[i].text.toStdString();
            EXPECT_TRUE(boxes[i].text.contains(conf)) << boxes[i].text.toStdString();
            EXPECT_FALSE(boxes[i].text.contains(QStringLiteral("incorrect"))) << boxes[i].text.toStdString();
            EXPECT_EQ(boxes[i].style, mb::Critical);
        }
        EXPECT_TRUE(errorLog().contains(QStringLiteral("ClaveCodificacion")));
        EXPECT_FALSE(errorLog().contains(SupervisorPassword)) << "a password reached the log";
        // Each box's line says how it was answered, as the program's other lines do.
        const QStringList lines = errorLog().split(QStringLiteral("\r\n")).filter(QStringLiteral("ClaveCodificacion"));
        EXPECT_EQ(lines.size(), 2);
        for (const QString& line : lines)
            EXPECT_TRUE(line.endsWith(QStringLiteral(" Respondio : Aceptar"))) << line.toStdString();
    }
    // Two failure rows over the two refused cases, one per case, although each case failed two
    // checks.
    EXPECT_EQ(failedAttemptRows(), 2);
}

} // namespace
