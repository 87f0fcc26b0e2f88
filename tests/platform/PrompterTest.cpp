/*
 * Tests the prompt layer's safe answers for each message style, scripted answers through the test
 * prompter, what the unattended prompter answers and logs, and terminateProcess through the test
 * hook.
 */
#include "TestSupport.h"

#include "platform/util/ErrorLog.h"

// Icon bits added to a style (16, Critical) do not change the answer; Abort/Retry/Ignore answers
// Abort, never Retry.
TEST(MessageStyles, SafeDefaultNeverRetries) {
    const struct {
        int style, answer;
    } cases[] = {
        {mb::OkOnly, mb::Ok},          {mb::OkCancel, mb::Cancel},         {mb::AbortRetryIgnore + 16, mb::Abort},
        {mb::YesNoCancel, mb::Cancel}, {mb::YesNo + mb::Critical, mb::No}, {mb::RetryCancel, mb::Cancel}};
    for (const auto& c : cases)
        EXPECT_EQ(mb::safeDefault(c.style), c.answer) << c.style;
}

class PrompterTest : public PromptTest {};

TEST_F(PrompterTest, ScriptedAnswersInOrderAndRecordsEveryPrompt) {
    // Three queued answers are used in order by the three prompts below: a button, a typed text,
    // then a cancelled file dialog.
    prompts().answer(mb::Retry).input(QStringLiteral("secreto")).file(std::nullopt);
    EXPECT_EQ(msgBox(QStringLiteral("uno"), mb::AbortRetryIgnore, QStringLiteral("T")), mb::Retry);
    EXPECT_EQ(Prompter::instance().inputBox(QStringLiteral("clave:"), QStringLiteral("T")), QStringLiteral("secreto"));
    EXPECT_FALSE(Prompter::instance().openFile(QStringLiteral("Buscar"), QStringLiteral("x|*.x")).has_value());
    ASSERT_EQ(prompts().records().size(), 3u);
    EXPECT_EQ(prompts().records()[0].text, QStringLiteral("uno"));
    // Nothing pending means each queued answer was used exactly once.
    EXPECT_EQ(prompts().pending(), 0u);
}

TEST_F(PrompterTest, UnattendedAnswersSafelyAndLogs) {
    {
        // The unattended prompter replaces the usual one only inside this block; the log is read
        // after the block ends.
        SeamOverride unattended(Prompter::seam(), std::make_unique<UnattendedPrompter>());
        EXPECT_EQ(msgBox(QStringLiteral("¿Reintentar?"), mb::AbortRetryIgnore, QStringLiteral("Aviso")), mb::Abort);
        EXPECT_EQ(msgBox(QStringLiteral("Se detiene."), mb::OkOnly | mb::Critical, QStringLiteral("Aviso")), mb::Ok);
        EXPECT_FALSE(Prompter::instance().inputBox(QStringLiteral("clave:"), QStringLiteral("T")).has_value());
        EXPECT_FALSE(Prompter::instance().saveFile(QStringLiteral("Guardar como"), QString()).has_value());
    }
    const QString log = readAll(path(QString::fromLatin1(errorlog::FileName)));
    // Each answer is logged as "Mensaje <text> Respondio : <caption>", ending in CRLF.
    EXPECT_TRUE(log.contains(QStringLiteral("Mensaje ¿Reintentar? Respondio : Abortar\r\n"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Mensaje Se detiene. Respondio : Aceptar\r\n"))) << "a box with only OK";
    EXPECT_TRUE(log.contains(QStringLiteral("Guardar como"))) << "a save dialog is cancelled and logged";
}

TEST_F(PrompterTest, TerminateGoesThroughTheHook) {
    try {
        // Under the test hook, terminateProcess throws TerminateCalled with its exit code instead
        // of ending the process.
        terminateProcess(3);
        FAIL() << "terminateProcess returned";
    } catch (const TerminateCalled& t) {
        EXPECT_EQ(t.exitCode, 3);
    }
}
