// The database class's own error routine and its log.
#include "TestSupport.h"

#include "db/DB_Dll.h"
#include "platform/util/Clock.h"

#include <QFile>

namespace {

class DbErrorRoutineTest : public PromptTest {
protected:
    void SetUp() override {
        PromptTest::SetUp();
        // The clock is pinned so that the timestamp at the start of each log line can be compared
        // exactly. The log writes the month first.
        m_clock.emplace(QDateTime(QDate(2025, 3, 7), QTime(9, 5, 1)));
    }
    void TearDown() override {
        m_clock.reset();
        PromptTest::TearDown();
    }
    // Path of the KXERR.LOG file that the routine writes when no log file has been chosen.
    QString logBesideProgram() const { return path(QStringLiteral("KXERR.LOG")); }
    std::optional<TestClockGuard> m_clock;
    DB_Dll db;
};

} // namespace

TEST_F(DbErrorRoutineTest, ShowsLogsAndReturnsTheAnswer) {
    // Queued answers are handed to the prompts in order: Retry for the first call, Yes for the
    // second.
    prompts().answer(mb::Retry).answer(mb::Yes);
    const ErrorInfo err{3219, QStringLiteral("  Operación no permitida "), QStringLiteral("ADODB.Recordset")};
    // With no buttons given, the prompt uses style 18 and the routine name follows the source in
    // the title. The call returns the operator's answer.
    EXPECT_EQ(db.TratamientoErrores(err, Variant(), Variant(QStringLiteral("CierraRecordset"))), mb::Retry);
    EXPECT_EQ(db.TratamientoErrores(err, Variant(mb::YesNo)), mb::Yes);

    ASSERT_EQ(prompts().records().size(), 2u);
    const PromptRecord& first = prompts().records()[0];
    // The description is trimmed of its spaces and preceded by the error number in parentheses.
    EXPECT_EQ(first.text, QStringLiteral("Ha ocurrido el Siguiente Error (3219) Operación no permitida"));
    EXPECT_EQ(first.style, 18);
    EXPECT_EQ(first.title, QStringLiteral("ADODB.Recordset - CierraRecordset Aviso al operador!!! - 5 "));
    EXPECT_EQ(prompts().records()[1].title, QStringLiteral("ADODB.Recordset Aviso al operador!!! - 5 "));
    EXPECT_EQ(prompts().records()[1].style, mb::YesNo);

    // Each call adds one CR LF line holding the routine, which is empty for the second call, the
    // message and the answer in Spanish.
    EXPECT_EQ(readAll(logBesideProgram()),
              QStringLiteral("03-07-2025 09:05:01 Rutina: - CierraRecordset Mensaje Ha ocurrido el Siguiente Error "
                             "(3219) Operación no permitida Respondió : Reintentar\r\n"
                             "03-07-2025 09:05:01 Rutina:  Mensaje Ha ocurrido el Siguiente Error (3219) Operación "
                             "no permitida Respondió : Sí\r\n"));
}

TEST_F(DbErrorRoutineTest, NoPendingErrorTouchesNothing) {
    // A default ErrorInfo counts as no pending error: the routine returns 0, shows no prompt and
    // creates no log.
    EXPECT_EQ(db.TratamientoErrores(ErrorInfo{}), 0);
    EXPECT_FALSE(QFile::exists(logBesideProgram()));
    EXPECT_TRUE(prompts().records().empty());
}

TEST_F(DbErrorRoutineTest, CallerChosenLogFile) {
    // A chosen log file replaces the one beside the program. Setting an empty value goes back to
    // KXERR.LOG.
    db.setArchivoErrores(Variant(path(QStringLiteral("logs.txt"))));
    EXPECT_EQ(db.ArchivoErrores().toString(), path(QStringLiteral("logs.txt")));
    prompts().answer(mb::Ignore);
    EXPECT_EQ(db.TratamientoErrores(ErrorInfo{5, QStringLiteral("x"), QString()}), mb::Ignore);
    EXPECT_TRUE(readAll(path(QStringLiteral("logs.txt"))).endsWith(QStringLiteral("Respondió : Ignorar\r\n")));
    EXPECT_FALSE(QFile::exists(logBesideProgram()));

    db.setArchivoErrores(Variant(QString()));
    EXPECT_EQ(db.errorLogPath(), logBesideProgram());
    prompts().answer(mb::Abort);
    db.TratamientoErrores(ErrorInfo{5, QStringLiteral("x"), QString()});
    EXPECT_TRUE(readAll(logBesideProgram()).endsWith(QStringLiteral("Respondió : Abortar\r\n")));
}

TEST_F(DbErrorRoutineTest, TheLogBesideTheProgramFollowsNoLink) {
    const QString victim = path(QStringLiteral("someone-elses-file"));
    // KXERR.LOG becomes a symbolic link to a file that does not exist, and writing the log must
    // not create that target.
    ASSERT_TRUE(QFile::link(victim, logBesideProgram()));
    prompts().answer(mb::Abort);
    EXPECT_EQ(db.TratamientoErrores(ErrorInfo{5, QStringLiteral("x"), QString()}), mb::Abort);
    EXPECT_FALSE(QFile::exists(victim));
}

TEST_F(DbErrorRoutineTest, AnErrorWithoutASourceIsTitledByItsRoutineAlone) {
    prompts().answer(mb::Ignore).answer(mb::Ignore);
    const ErrorInfo err{5, QStringLiteral("Argumento no válido"), QString()};
    db.TratamientoErrores(err, Variant(), Variant(QStringLiteral("errAddField")));
    db.TratamientoErrores(err);
    ASSERT_EQ(prompts().records().size(), 2u);
    // Without a source, the title starts with the routine name, or with the fixed text alone when
    // no routine is given.
    EXPECT_EQ(prompts().records()[0].title, QStringLiteral("errAddField Aviso al operador!!! - 5 "));
    EXPECT_EQ(prompts().records()[1].title, QStringLiteral("Aviso al operador!!! - 5 "));
    EXPECT_TRUE(readAll(logBesideProgram()).contains(QStringLiteral(" Rutina: - errAddField Mensaje ")));
}
