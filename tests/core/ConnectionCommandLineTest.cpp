// The suite's connection command line: what the reader takes from a line, and the program's own lines
// read back.
#include "core/ConnectionCommandLine.h"
#include "TestSupport.h"
#include "core/Globals.h"

namespace ccl = ConnectionCommandLine;

namespace {
// Expected result of reading one line: each field is compared with the matching member of
// ccl::Values, and name becomes the suffix of the generated test's name.
struct ReadCase {
    const char* name;
    const char* line;
    const char* servidor;
    const char* dbName;
    const char* usuario;
    const char* usuarioSistema;
    // A present but empty token gives "" here, not nullptr, so the
    // EmptyPasswordWithoutDatabaseIsTheMarker case still has a password.
    const char* password; ///< nullptr: the line holds no password token
    // Expected claveSistema. It is checked only when password is non-null, so cases without a
    // password token leave it "".
    const char* clave;
    const char* parametro;
    // Expected caja. The cases show it is "1" when the line has no @Caja token and "" when the
    // token is present but empty.
    const char* caja;
};

// Each row is one read case. Token names match without regard to case, blanks around values are
// trimmed and every '=' inside a value is removed. In LoggedUserWithoutUserToken, "@usuario" also
// matches the start of "@UsuarioLogeado", giving "Logeado  pepe" with two blanks where " = " lost
// its '='. A password equal to the database name in any case, including both empty, makes
// claveSistema "~ ~".
const ReadCase ReadCases[] = {
    {"EmptyLine", "", "", "", "", "", nullptr, "", "", "1"},
    {"LauncherForm",
     " ; @server=SRV01\\KORVEX; @dbname=DEMO; @usuario=ana; @Password=secreto; @ParametroAdicional=12|AUTOMATICO; "
     "orvo@ ; @UsuarioLogeado = ana; @Caja=3;",
     "SRV01\\KORVEX", "DEMO", "ana", "ana", "secreto", "secreto", "12|AUTOMATICO", "3"},
    {"BlanksAndCapitals", "@Server = srv01 ; @DBNAME=Demo;@USUARIO=  pepe  ;", "srv01", "Demo", "pepe", "pepe", nullptr,
     "", "", "1"},
    {"CajaAtTheEndWithoutSemicolon", "@dbname=X; @Caja= 12 ", "", "X", "", "", nullptr, "", "", "12"},
    {"EveryEqualsSignIsDropped", "@dbname=X; @Password= a=b=c ;", "", "X", "", "", "abc", "abc", "", "1"},
    {"LoggedUserWithoutUserToken", "@dbname=D; @UsuarioLogeado = pepe;", "", "D", "Logeado  pepe", "pepe", nullptr, "",
     "", "1"},
    {"PasswordEqualToDatabaseIsTheMarker", "@dbname=Demo; @usuario=ana; @Password=DEMO;", "", "Demo", "ana", "ana",
     "DEMO", "~ ~", "", "1"},
    {"EmptyPasswordWithoutDatabaseIsTheMarker", "@Password=;", "", "", "", "", "", "~ ~", "", "1"},
    {"EmptyCaja", "@server=s; @Caja=;", "s", "", "", "", nullptr, "", "", ""},
    {"TokenWithoutEquals", "@server srv01; @dbname DEMO", "srv01", "DEMO", "", "", nullptr, "", "", "1"},
    {"FirstOccurrenceCounts", "@server=uno; @SERVER=dos;", "uno", "", "", "", nullptr, "", "", "1"},
    {"BlankLoggedUserFallsBackToUser", "@usuario= ana ; @UsuarioLogeado = ;", "", "", "ana", "ana", nullptr, "", "",
     "1"},
};

// Value-parameterised fixture; INSTANTIATE_TEST_SUITE_P below creates one test per ReadCases row.
class ReadLine : public ::testing::TestWithParam<ReadCase> {};
} // namespace

TEST_P(ReadLine, GivesTheTokensValues) {
    const ReadCase& c = GetParam();
    const ccl::Values v = ccl::read(QString::fromUtf8(c.line));
    EXPECT_EQ(v.servidor, QString::fromUtf8(c.servidor));
    EXPECT_EQ(v.dbName, QString::fromUtf8(c.dbName));
    EXPECT_EQ(v.usuario, QString::fromUtf8(c.usuario));
    EXPECT_EQ(v.usuarioSistema, QString::fromUtf8(c.usuarioSistema));
    // hasPassword reflects whether the token appears at all, not whether its value is empty.
    EXPECT_EQ(v.hasPassword, c.password != nullptr);
    // Without a password token the password fields are left unchecked, since their contents are
    // not part of the expectation.
    if (c.password) {
        EXPECT_EQ(v.password, QString::fromUtf8(c.password));
        EXPECT_EQ(v.claveSistema, QString::fromUtf8(c.clave));
    }
    EXPECT_EQ(v.parametroAdicional, QString::fromUtf8(c.parametro));
    EXPECT_EQ(v.caja, QString::fromUtf8(c.caja));
}

// The generator returns the row's name as the test name, so names must stay unique and made only
// of letters, digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Cases, ReadLine, ::testing::ValuesIn(ReadCases),
                         [](const ::testing::TestParamInfo<ReadCase>& i) { return std::string(i.param.name); });

// ProcessStateGuard scopes the global session values this test changes to the test itself.
TEST(ConnectionCommandLine, ApplyFillsTheSessionAndKeepsThePasswordWhenTheLineHasNone) {
    ProcessStateGuard session;
    gClaveSistema = QStringLiteral("anterior");
    ccl::apply(QStringLiteral("@Menu=M7; @server=s; @usuario=ana; @ParametroAdicional=5|"));
    EXPECT_EQ(gMenu, QStringLiteral("M7"));
    EXPECT_EQ(gParametroAdicional, QStringLiteral("5|"));
    EXPECT_EQ(gUsuarioSistema, QStringLiteral("ana"));
    // The first line has no @Password token, so apply leaves the earlier gClaveSistema in place.
    EXPECT_EQ(gClaveSistema, QStringLiteral("anterior"));
    // With no @Caja token, gCaja takes the default "1".
    EXPECT_EQ(gCaja, QStringLiteral("1"));
    ccl::apply(QStringLiteral("@dbname=D; @Password=x; @Caja=;"));
    EXPECT_EQ(gClaveSistema, QStringLiteral("x"));
    // An empty @Caja token sets gCaja empty rather than falling back to "1".
    EXPECT_EQ(gCaja, QString());
    // gMenu is reset because the second line has no @Menu token, so apply does not carry values
    // over for every global.
    EXPECT_EQ(gMenu, QString());
}

// Each writer is checked character for character, including blanks, the "orvo@" tail and where a
// semicolon has no following blank.
TEST(ConnectionCommandLine, WritersGiveTheSuitesLinesCharacterForCharacter) {
    EXPECT_EQ(
        ccl::launcherTail(QStringLiteral("SRV\\K"), QStringLiteral("DEMO"), QStringLiteral("ana"), QStringLiteral("pw"),
                          QStringLiteral("dos tres"), QStringLiteral("2")),
        QStringLiteral(" ; @server=SRV\\K; @dbname=DEMO; @usuario=ana; @Password=pw; @ParametroAdicional=dos tres; "
                       "orvo@ ; @UsuarioLogeado = ana; @Caja=2;"));
    // The shortcut writer fills only the server, database and user, and writes every other token
    // with an empty value.
    EXPECT_EQ(ccl::shortcutArguments(QStringLiteral("srv:1500"), QStringLiteral("Demo"),
                                     QStringLiteral("Ingrese el usuario")),
              QStringLiteral(" ; @server=srv:1500; @dbname=Demo; @usuario=Ingrese el usuario; @Password=; "
                             "@ParametroAdicional=; orvo@ ; @UsuarioLogeado = ; @Caja=;"));
    // The scheduled-task writer appends "|AUTOMATICO" to the parameter, omits the blank after
    // "@dbname=DEMO;" and ends with "orvo@" plus two blanks.
    EXPECT_EQ(ccl::scheduledTaskArguments(QStringLiteral("srv"), QStringLiteral("DEMO"), QStringLiteral("DEMO"),
                                          QStringLiteral("DEMO"), QStringLiteral("12")),
              QStringLiteral(" @server=srv; @dbname=DEMO;@usuario=DEMO; @Password=DEMO; "
                             "@ParametroAdicional=12|AUTOMATICO; orvo@  "));
    // The catalogue-editor writer appends only "|" to the parameter and ends exactly at "orvo@".
    EXPECT_EQ(
        ccl::catalogueEditorArguments(QStringLiteral("srv"), QStringLiteral("DEMO"), QStringLiteral("DEMO"),
                                      QStringLiteral("DEMO"), QStringLiteral("12")),
        QStringLiteral("@server=srv; @dbname=DEMO;@usuario=DEMO; @Password=DEMO; @ParametroAdicional=12|; orvo@"));
    // The ini fallback writer removes '|' from the server, database and password. It puts a blank
    // after '=' for the database, user and password, and writes @Caja=1 with no blank before
    // "orvo@".
    EXPECT_EQ(ccl::iniFallbackLine(QStringLiteral("s|rv"), QStringLiteral("DE|MO"), QStringLiteral("Kalbrin"),
                                   QStringLiteral("car|pino")),
              QStringLiteral("@server=srv; @dbname= DEMO; @usuario= Kalbrin; @Password= carpino; "
                             "@ParametroAdicional=; @Caja=1;orvo@"));
}

// Round trip: each writer's output is fed to read, and the values come back, after trimming, as
// the writer was given them.
TEST(ConnectionCommandLine, EveryWrittenLineReadsBackItsValues) {
    ccl::Values v = ccl::read(ccl::launcherTail(QStringLiteral("SRV\\K"), QStringLiteral("DEMO"), QStringLiteral("ana"),
                                                QStringLiteral("pw"), QStringLiteral("7"), QStringLiteral("2")));
    EXPECT_EQ(v.servidor, QStringLiteral("SRV\\K"));
    EXPECT_EQ(v.dbName, QStringLiteral("DEMO"));
    EXPECT_EQ(v.usuario, QStringLiteral("ana"));
    EXPECT_EQ(v.usuarioSistema, QStringLiteral("ana"));
    EXPECT_EQ(v.claveSistema, QStringLiteral("pw"));
    EXPECT_EQ(v.parametroAdicional, QStringLiteral("7"));
    EXPECT_EQ(v.caja, QStringLiteral("2"));

    v = ccl::read(ccl::shortcutArguments(QStringLiteral("srv:1500"), QStringLiteral("Demo"), QStringLiteral("ana")));
    EXPECT_EQ(v.servidor, QStringLiteral("srv:1500"));
    EXPECT_EQ(v.dbName, QStringLiteral("Demo"));
    EXPECT_EQ(v.usuarioSistema, QStringLiteral("ana"));
    // The shortcut's "@Password=;" counts as a password token with an empty value.
    EXPECT_TRUE(v.hasPassword);
    EXPECT_EQ(v.password, QString());
    EXPECT_EQ(v.caja, QString());

    for (const QString& line :
         {ccl::scheduledTaskArguments(QStringLiteral("srv"), QStringLiteral("DEMO"), QStringLiteral("DEMO"),
                                      QStringLiteral("DEMO"), QStringLiteral("12")),
          ccl::catalogueEditorArguments(QStringLiteral("srv"), QStringLiteral("DEMO"), QStringLiteral("DEMO"),
                                        QStringLiteral("DEMO"), QStringLiteral("12"))}) {
        v = ccl::read(line);
        EXPECT_EQ(v.servidor, QStringLiteral("srv")) << line.toStdString();
        EXPECT_EQ(v.usuario, QStringLiteral("DEMO")) << line.toStdString();
        // Both lines pass the database name as the password, so read replaces it with the
        // stored-password marker.
        EXPECT_EQ(v.claveSistema, ccl::StoredPasswordMarker) << line.toStdString();
        // Only the prefix is shared: the scheduled line adds "AUTOMATICO" after "12|", and the
        // next check pins that.
        EXPECT_TRUE(v.parametroAdicional.startsWith(QStringLiteral("12|"))) << line.toStdString();
    }
    EXPECT_EQ(ccl::read(ccl::scheduledTaskArguments(QStringLiteral("s"), QStringLiteral("D"), QStringLiteral("D"),
                                                    QStringLiteral("D"), QStringLiteral("12")))
                  .parametroAdicional,
              QStringLiteral("12|AUTOMATICO"));

    v = ccl::read(ccl::iniFallbackLine(QString(), QString(), QStringLiteral("Kalbrin"), QStringLiteral("carpino")));
    EXPECT_EQ(v.servidor, QString());
    EXPECT_EQ(v.usuario, QStringLiteral("Kalbrin"));
    EXPECT_EQ(v.password, QStringLiteral("carpino"));
    // iniFallbackLine always writes @Caja=1, so even an empty server and database read back caja
    // "1".
    EXPECT_EQ(v.caja, QStringLiteral("1"));
}
