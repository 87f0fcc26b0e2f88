#pragma once

#include "ScriptedPrompter.h"
#include "platform/prompt/Prompter.h"
#include "platform/util/Clock.h"
#include "platform/util/ProcessLauncher.h"
#include "platform/util/RunMode.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/Seam.h"
#include "platform/util/Terminate.h"
#include "platform/util/Variant.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <vector>

/// Thrown by the test terminate hook so "the process ends at once" can be observed.
struct TerminateCalled {
    int exitCode;
};

/// A clock for tests: a fixed hour, and waits that do not sleep but are recorded (and may act).
class TestClock : public Clock {
public:
    explicit TestClock(QDateTime now) : m_now(std::move(now)) {}
    QDateTime now() const override { return m_now; }
    void sleepMs(int ms) override {
        waits.push_back(ms);
        if (onSleep)
            onSleep(static_cast<int>(waits.size()));
    }
    std::vector<int> waits;
    std::function<void(int)> onSleep; ///< called with the number of waits so far

private:
    QDateTime m_now;
};

/// Installs a TestClock for its life and puts the previous clock back after.
class TestClockGuard {
public:
    explicit TestClockGuard(QDateTime now = QDateTime(QDate(2026, 12, 12), QTime(10, 30, 0)))
        : m_clock(new TestClock(std::move(now))), m_override(Clock::seam(), std::unique_ptr<Clock>(m_clock)) {}
    TestClock& clock() { return *m_clock; }

private:
    TestClock* m_clock;
    SeamOverride<Clock> m_override;
};

/// Puts every seam (clock, prompter, terminate hook, run mode, the windows the logic drives, ...) and the
/// session variables back, at its end, as they were when it was made.
class ProcessStateGuard {
public:
    ProcessStateGuard() : m_restore(processstate::snapshot()) {}
    ~ProcessStateGuard() { m_restore(); }
    ProcessStateGuard(const ProcessStateGuard&) = delete;
    ProcessStateGuard& operator=(const ProcessStateGuard&) = delete;

private:
    processstate::Restore m_restore;
};

/// A process launcher that starts nothing: it records each start and answers with `pid`.
class RecordingLauncher : public ProcessLauncher {
public:
    struct Start {
        QString program;
        QStringList arguments;
        QString folder;
    };
    qint64 startDetached(const QString& program, const QStringList& arguments, const QString& folder) override {
        starts.push_back({program, arguments, folder});
        return pid;
    }
    std::vector<Start> starts;
    qint64 pid = 4242;
};

/// Installs a RecordingLauncher for its life and puts the previous launcher back after.
class RecordingLauncherGuard {
public:
    RecordingLauncherGuard()
        : m_launcher(new RecordingLauncher),
          m_override(ProcessLauncher::seam(), std::unique_ptr<ProcessLauncher>(m_launcher)) {}
    RecordingLauncher& launcher() { return *m_launcher; }

private:
    RecordingLauncher* m_launcher;
    SeamOverride<ProcessLauncher> m_override;
};

/// Sets an environment variable for the life of the object and restores it after.
class EnvGuard {
public:
    EnvGuard(const char* name, const QByteArray& value);
    ~EnvGuard();

private:
    QByteArray m_name;
    std::optional<QByteArray> m_old;
};

/// A fixture every test that may prompt derives from: a private temp folder that is the program
/// folder and the temporary folder, a scripted prompter (an unscripted prompt fails the test), and
/// a terminate hook that throws TerminateCalled. Every seam and the session variables are put back
/// after the test (ProcessStateGuard), whatever it installed.
class PromptTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    ScriptedPrompter& prompts() { return *m_prompts; }
    /// A path inside the test's own folder.
    QString path(const QString& name) const { return m_dir.path() + u'/' + name; }
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    std::optional<ProcessStateGuard> m_state;
    ScriptedPrompter* m_prompts = nullptr;
    std::optional<EnvGuard> m_home;
    std::optional<EnvGuard> m_tmp;
};

/// Lets GoogleTest show texts as text in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const Variant& v, std::ostream* os) {
    *os << "Variant(type " << static_cast<int>(v.type()) << ": " << v.toString().toStdString() << ')';
}

class QWidget;
/// Renders a widget offscreen to "screenshots/<name>.png" under the test's working folder (the build tree)
/// so that a person can look at it; returns the file's path.
QString saveScreenshot(QWidget* widget, const QString& name);

/// Reads a whole file as UTF-8 text (empty when missing).
QString readAll(const QString& path);
/// Writes bytes to a file, creating folders on the way.
void writeFile(const QString& path, const QByteArray& bytes);

/// Runs `f`, expects it to raise a RuntimeError, and returns that error.
template <class F> RuntimeError raised(F&& f) {
    try {
        f();
    } catch (const RuntimeError& e) {
        return e;
    }
    ADD_FAILURE() << "no error raised";
    return RuntimeError(0, QString());
}
