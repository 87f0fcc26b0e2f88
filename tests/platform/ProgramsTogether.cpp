/*
 * Runs jobs in several processes at once by starting this same test executable again with the job,
 * its index and an output folder in the environment. Each child is told to run only the disabled
 * SettingsChildProcess test, which reads those variables and does the job. runTogether starts
 * every child before waiting on any, so the jobs overlap. It then waits for each child in turn and
 * reports whether all of them ended cleanly.
 */
#include "ProgramsTogether.h"

#include "TestSupport.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/util/ProgramSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <memory>
#include <vector>

namespace {
// The names of the environment variables that carry the job, the child's index and its output
// folder from runTogether to the child.
const char* const ChildJob = "EM_TAVELIN_TEST_CHILD_JOB";
const char* const ChildIndex = "EM_TAVELIN_TEST_CHILD_INDEX";
const char* const ChildOutput = "EM_TAVELIN_TEST_CHILD_OUTPUT";
} // namespace

bool runTogether(const QString& job, int count, const QString& outputFolder) {
    std::vector<std::unique_ptr<QProcess>> children;
    for (int i = 0; i < count; ++i) {
        auto child = std::make_unique<QProcess>();
        // Each child gets this process's whole environment plus the three job variables, so
        // settings like EM_TAVELIN_HOME point the child at the same folder.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(ChildJob), job);
        env.insert(QString::fromLatin1(ChildIndex), QString::number(i));
        env.insert(QString::fromLatin1(ChildOutput), outputFolder);
        child->setProcessEnvironment(env);
        child->setProcessChannelMode(QProcess::ForwardedChannels);
        // The filter picks out only DISABLED_Run, and the second flag lets a disabled test run at
        // all; without it the child would run nothing and still exit 0.
        child->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=SettingsChildProcess.DISABLED_Run"),
                      QStringLiteral("--gtest_also_run_disabled_tests")});
        children.push_back(std::move(child));
    }
    bool all = true;
    for (auto& child : children) {
        // Each child gets up to sixty seconds; one that is still running is killed and counts as a
        // failure.
        const bool ended = child->waitForFinished(60000);
        if (!ended)
            child->kill(), child->waitForFinished(5000);
        // A child counts only if it finished on its own with exit code 0; a failed EXPECT inside
        // it makes gtest exit with a nonzero code.
        all = all && ended && child->exitStatus() == QProcess::NormalExit && child->exitCode() == 0;
    }
    return all;
}

// The body of one of the programs started by runTogether (skipped when run on its own).
TEST(SettingsChildProcess, DISABLED_Run) {
    const QString job = qEnvironmentVariable(ChildJob);
    // Without the job variable this is an ordinary test run, so the body is skipped.
    if (job.isEmpty())
        GTEST_SKIP() << "only run as a child process";
    // The index tells the children apart in file and key names; it reads as 0 when the variable is
    // missing.
    const int index = qEnvironmentVariableIntValue(ChildIndex);
    if (job == u"encrypt") {
        const QString out = QDir(qEnvironmentVariable(ChildOutput)).filePath(QStringLiteral("enc%1").arg(index));
        writeFile(out, ClsHerramientas::instance().Codificar(QStringLiteral("secreto")).toLatin1());
    } else if (job == u"write") {
        for (int k = 0; k < 50; ++k)
            EXPECT_TRUE(
                ProgramSettings::instance().setValue(QStringLiteral("K%1_%2").arg(index).arg(k), QString::number(k)));
    } else {
        // An unknown job name fails the child, and so makes runTogether return false.
        FAIL() << job.toStdString();
    }
}
