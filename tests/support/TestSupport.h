#pragma once

#include "platform/prompt/Prompter.h"
#include "platform/util/Variant.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

/// Thrown by the test terminate hook so "the process ends at once" can be observed.
struct TerminateCalled {
    int exitCode;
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
/// a terminate hook that throws TerminateCalled.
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
    ScriptedPrompter* m_prompts = nullptr;
    std::optional<EnvGuard> m_home;
    std::optional<EnvGuard> m_tmp;
    std::function<void(int)> m_oldHook;
};

/// Lets GoogleTest show texts as text in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const Variant& v, std::ostream* os) {
    *os << "Variant(type " << static_cast<int>(v.type()) << ": " << v.toString().toStdString() << ')';
}

/// Reads a whole file as UTF-8 text (empty when missing).
QString readAll(const QString& path);
/// Writes bytes to a file, creating folders on the way.
void writeFile(const QString& path, const QByteArray& bytes);
