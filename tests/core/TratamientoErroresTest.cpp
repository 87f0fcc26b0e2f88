/*
 * Tests the error handler, which shows a message box for an ErrorInfo, returns the operator's
 * answer and appends one CR LF–ended line per box to KXERR.LOG. The PromptTest base queues answers
 * through prompts().answer() and records each box's text, title and style. log() reads the file
 * back, so each expectation compares whole lines. A pinned clock gives every line the same
 * timestamp. Besides the plain handler, the tests cover title building, answer words per style,
 * error number zero, multi-line messages, an unwritable or planted log path, how the log folder is
 * chosen, and reportFailure's operator wording.
 */
#include "core/TratamientoErrores.h"
#include "TestSupport.h"
#include "platform/util/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class TratamientoErroresTest : public PromptTest {
protected:
    void SetUp() override {
        PromptTest::SetUp();
        // The clock is pinned so every expected log line can start with the same fixed timestamp
        // text.
        m_clock.emplace(QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9)));
    }
    void TearDown() override {
        // The guard is released before the base tear-down, in the reverse order of SetUp.
        m_clock.reset();
        PromptTest::TearDown();
    }
    // Reads the whole log from the test folder, so a test that wants only its own line must remove
    // the file first.
    QString log() { return readAll(path(QStringLiteral("KXERR.LOG"))); }
    // Held in an optional so the guard can be built in SetUp and destroyed at a chosen point in
    // TearDown.
    std::optional<TestClockGuard> m_clock;
};

// The message carries blanks on both sides, and the expected box text and log line show them
// trimmed. The third field, the source, starts the box title.
const ErrorInfo kError{-2147217900, QStringLiteral("  Sintaxis incorrecta cerca de 'FROM'.  "),
                       QStringLiteral("Microsoft OLE DB Provider for SQL Server")};
} // namespace

// The title is source, " - ", routine, then " Aviso al operador!!! - 2 ". The log line is
// timestamp, "Rutina:", "- Cfg", "Mensaje", the box text, and "Respondio :" with the answer's
// word.
TEST_F(TratamientoErroresTest, ShowsTheBoxAndLogsTheAnswer) {
    prompts().answer(mb::Retry);
    EXPECT_EQ(TratamientoErrores(kError, Variant(), QStringLiteral("Cfg")), mb::Retry);
    ASSERT_EQ(prompts().records().size(), 1u);
    const PromptRecord& r = prompts().records()[0];
    // An empty Variant passed as the style still shows the box with style 18.
    EXPECT_EQ(r.style, 18);
    EXPECT_EQ(r.text,
              QStringLiteral("Ha ocurrido el Siguiente Error (-2147217900) Sintaxis incorrecta cerca de 'FROM'."));
    EXPECT_EQ(r.title, QStringLiteral("Microsoft OLE DB Provider for SQL Server - Cfg Aviso al operador!!! - 2 "));
    EXPECT_EQ(log(), QStringLiteral("03-07-2024 14:05:09 Rutina: - Cfg Mensaje Ha ocurrido el Siguiente Error "
                                    "(-2147217900) Sintaxis incorrecta cerca de 'FROM'. Respondio : Reintentar\r\n"));
}

// The " - " separator in the title appears only when both a source and a routine are given. In the
// log, the routine is always written as "- routine", or as nothing at all, which leaves two blanks
// between "Rutina:" and "Mensaje".
TEST_F(TratamientoErroresTest, TheTitleNamesTheSourceAndTheRoutineWithNoLoneSeparator) {
    const struct Case {
        const char* source;
        const char* routine; // nullptr: none given
        const char* title;
        const char* routinePart; // as the log line shows it
    } cases[] = {
        {"MariaDB", "Cfg", "MariaDB - Cfg Aviso al operador!!! - 2 ", "- Cfg"},
        {"MariaDB", nullptr, "MariaDB Aviso al operador!!! - 2 ", ""},
        {"", "Load", "Load Aviso al operador!!! - 2 ", "- Load"},
        {"", nullptr, "Aviso al operador!!! - 2 ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The file is removed on each pass so log() holds only this case's line.
        QFile::remove(path(QStringLiteral("KXERR.LOG")));
        prompts().answer(mb::Ignore);
        // A null routine becomes an empty Variant, which is the "none given" case.
        const Variant routine = c.routine ? Variant(QString::fromUtf8(c.routine)) : Variant();
        TratamientoErrores(ErrorInfo{53, QStringLiteral("No se encontró a.jpg"), QString::fromUtf8(c.source)},
                           Variant(), routine);
        EXPECT_EQ(prompts().records().back().title, QString::fromUtf8(c.title));
        // The box's text and the log line keep their form.
        EXPECT_EQ(prompts().records().back().text,
                  QStringLiteral("Ha ocurrido el Siguiente Error (53) No se encontró a.jpg"));
        EXPECT_EQ(log(), QStringLiteral("03-07-2024 14:05:09 Rutina: %1 Mensaje Ha ocurrido el Siguiente Error (53) No "
                                        "se encontró a.jpg Respondio : Ignorar\r\n")
                             .arg(QString::fromUtf8(c.routinePart)));
    }
}

// The style decides the word logged for an answer: 18 gives Ignorar/Abortar, 4 gives Si/No, 1
// gives Cancelar, and 0 with Ok logs an empty word. The file is not removed between cases, so the
// lines build up in order.
TEST_F(TratamientoErroresTest, AnswerWordsFollowTheStyle) {
    struct Case {
        int style;
        int answer;
        const char* word;
    } cases[] = {{18, mb::Ignore, "Ignorar"}, {18, mb::Abort, "Abortar"},  {4, mb::Yes, "Si"},
                 {4, mb::No, "No"},           {1, mb::Cancel, "Cancelar"}, {0, mb::Ok, ""}};
    QString expected;
    for (const Case& c : cases) {
        prompts().answer(c.answer);
        EXPECT_EQ(TratamientoErrores(ErrorInfo{5, QStringLiteral("x"), QStringLiteral("S")}, c.style), c.answer);
        EXPECT_EQ(prompts().records().back().style, c.style);
        EXPECT_EQ(prompts().records().back().title, QStringLiteral("S Aviso al operador!!! - 2 "));
        // The empty routine part leaves two blanks after "Rutina:".
        expected += QStringLiteral("03-07-2024 14:05:09 Rutina:  Mensaje Ha ocurrido el Siguiente Error (5) x "
                                   "Respondio : ") +
                    QString::fromUtf8(c.word) + QStringLiteral("\r\n");
    }
    EXPECT_EQ(log(), expected);
}

// Error number 0 means nothing is pending: the call returns 0 and shows no box, yet it still
// leaves an empty log file.
TEST_F(TratamientoErroresTest, NoPendingErrorShowsNothingButCreatesTheLog) {
    EXPECT_EQ(TratamientoErrores(ErrorInfo{0, QStringLiteral("nada"), QStringLiteral("S")}), 0);
    EXPECT_TRUE(prompts().records().empty());
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("KXERR.LOG"))));
    EXPECT_EQ(QFileInfo(path(QStringLiteral("KXERR.LOG"))).size(), 0);
}

// The box keeps the message's CR LF and LF. The log swaps each break for one blank, so
// "uno\r\ndos\ntres" becomes "uno dos tres", and the only CR LF left in the file ends the line.
TEST_F(TratamientoErroresTest, LineBreaksOfTheMessageStayOnOneLogLine) {
    prompts().answer(mb::Abort);
    TratamientoErrores(ErrorInfo{7, QStringLiteral("uno\r\ndos\ntres"), QString()}, Variant(), QStringLiteral("R"));
    EXPECT_EQ(prompts().records()[0].text, QStringLiteral("Ha ocurrido el Siguiente Error (7) uno\r\ndos\ntres"));
    EXPECT_EQ(log().count(QStringLiteral("\r\n")), 1);
    EXPECT_TRUE(log().contains(QStringLiteral("(7) uno dos tres Respondio : Abortar")));
}

TEST_F(TratamientoErroresTest, UnwritableLogLosesTheLineNotTheAnswer) {
    // With a folder standing at the log's path, the file cannot be opened as a file, but the
    // answer still comes back.
    QDir().mkpath(path(QStringLiteral("KXERR.LOG"))); // a folder where the file should be
    prompts().answer(mb::Retry);
    EXPECT_EQ(TratamientoErrores(kError), mb::Retry);
    // TMPDIR now names a folder that does not exist. The line is lost again, and the answer again
    // stands.
    EnvGuard gone("TMPDIR", QFile::encodeName(path(QStringLiteral("no/existe"))));
    prompts().answer(mb::Ignore);
    EXPECT_EQ(TratamientoErrores(kError), mb::Ignore);
}

// A set TMPDIR is used as given, with its trailing slash and no second one added. A TMPDIR of only
// blanks counts as unset, and the folder falls back to one under /tmp/ that still ends in a slash.
TEST_F(TratamientoErroresTest, LogFolderIsTmpdirElseTheLibrarysTemporaryFolder) {
    EnvGuard tmp("TMPDIR", QFile::encodeName(folder() + QStringLiteral("/")));
    EXPECT_EQ(errorLogFolder(), folder() + u'/');
    EnvGuard blank("TMPDIR", "   ");
    EXPECT_TRUE(errorLogFolder().endsWith(u'/'));
    EXPECT_TRUE(errorLogFolder().startsWith(QStringLiteral("/tmp/"))) << errorLogFolder().toStdString();
}

// KXERR.LOG is made a symbolic link to a file that does not exist yet. Neither creating the log
// with error 0 nor writing a real error line may create that target through the link.
TEST_F(TratamientoErroresTest, APlantedLinkIsNeverFollowed) {
    const QString victim = path(QStringLiteral("someone-elses-file"));
    ASSERT_TRUE(QFile::link(victim, path(QStringLiteral("KXERR.LOG"))));
    EXPECT_EQ(TratamientoErrores(ErrorInfo{0, QStringLiteral("nada"), QString()}), 0); // creates the log
    prompts().answer(mb::Ignore);
    EXPECT_EQ(TratamientoErrores(kError), mb::Ignore); // the answer stands without the line
    EXPECT_FALSE(QFile::exists(victim));
}

// A failed step told in the operator's words: the box says what failed and where the detail is; the log line, in
// the log's own form, keeps the driver's (or library's) text, once.
TEST_F(TratamientoErroresTest, AFailureInTheOperatorsWordsKeepsItsDetailInTheLog) {
    // TMPDIR is given without a trailing slash. The box text expects folder() + "/KXERR.LOG", so
    // the slash is supplied.
    EnvGuard tmp("TMPDIR", QFile::encodeName(folder()));
    const struct Case {
        const char* name;
        QString what;
        ErrorInfo detail;
        QString subject;
        QString logged; ///< the log line's message
    } cases[] = {
        {"a driver's text", QStringLiteral("No se pudo conectar con la base de datos de la tienda web"),
         ErrorInfo{-2147467259, QStringLiteral("Can't connect to server on '127.0.0.1' (111)"),
                   QStringLiteral("MariaDB")},
         QString(),
         QStringLiteral("No se pudo conectar con la base de datos de la tienda web | Ha ocurrido el Siguiente Error "
                        "(-2147467259) Can't connect to server on '127.0.0.1' (111)")},
        {"the program's own words", QStringLiteral("No se pudo subir el logo a.bmp"),
         ErrorInfo{53, QStringLiteral("No se pudo subir el logo a.bmp"), QString()},
         QStringLiteral("logo de la tienda"),
         QStringLiteral("logo de la tienda: Ha ocurrido el Siguiente Error (53) No se pudo subir el logo a.bmp")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path(QStringLiteral("KXERR.LOG")));
        prompts().answer(mb::Ignore);
        // reportFailure takes the routine, the operator's sentence, the underlying error, the
        // style and an optional subject. Like the handler, it returns the operator's answer.
        EXPECT_EQ(reportFailure(QStringLiteral("Rutina"), c.what, c.detail, 18, c.subject), mb::Ignore);
        const PromptRecord& box = prompts().records().back();
        EXPECT_EQ(box.title, QStringLiteral("Aviso al Operador"));
        EXPECT_EQ(box.style, 18);
        EXPECT_EQ(box.text, c.what + QStringLiteral(".\r\nEl detalle quedo en el registro de errores: ") + folder() +
                                QStringLiteral("/KXERR.LOG"));
        // With no subject the logged message is "what | detail". With a subject whose detail text
        // equals the sentence, it becomes "subject: detail", so the sentence appears once.
        EXPECT_EQ(log(), QStringLiteral("03-07-2024 14:05:09 Rutina: - Rutina Mensaje ") + c.logged +
                             QStringLiteral(" Respondio : Ignorar\r\n"));
    }
}
