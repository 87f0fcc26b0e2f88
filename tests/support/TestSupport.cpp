/*
 * Holds the test helpers' bodies: the environment guard, the prompting fixture's setup and
 * teardown, and file and screenshot utilities.
 */
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QWidget>

EnvGuard::EnvGuard(const char* name, const QByteArray& value) : m_name(name) {
    // m_old stays empty for an absent variable, so the destructor unsets it instead of leaving it
    // set to an empty value.
    if (qEnvironmentVariableIsSet(name))
        m_old = qgetenv(name);
    qputenv(name, value);
}

EnvGuard::~EnvGuard() {
    if (m_old)
        qputenv(m_name.constData(), *m_old);
    else
        qunsetenv(m_name.constData());
}

void PromptTest::SetUp() {
    ASSERT_TRUE(m_dir.isValid());
    // The state guard is made before the prompter and hook are installed, so its snapshot holds
    // the earlier seams and its reset restores them.
    m_state.emplace();
    auto prompts = std::make_unique<ScriptedPrompter>();
    m_prompts = prompts.get();
    Prompter::seam().install(std::move(prompts));
    m_home.emplace("EM_TAVELIN_HOME", QFile::encodeName(m_dir.path()));
    m_tmp.emplace("TMPDIR", QFile::encodeName(m_dir.path()));
    // A terminate call becomes a thrown TerminateCalled that carries the exit code.
    terminateHook().install(std::make_unique<TerminateHook>([](int code) { throw TerminateCalled{code}; }));
}

void PromptTest::TearDown() {
    if (m_prompts) {
        // Each unscripted prompt is its own failure, naming its title and text.
        for (const PromptRecord& r : m_prompts->unscripted())
            ADD_FAILURE() << "unscripted prompt: title '" << r.title.toStdString() << "' text '" << r.text.toStdString()
                          << "'";
    }
    m_prompts = nullptr;
    m_state.reset();
    m_tmp.reset();
    m_home.reset();
}

QString readAll(const QString& path) {
    QFile f(path);
    // A missing file and an empty one both give an empty string.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // If the file cannot be opened, nothing is written and no error is reported.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

QString saveScreenshot(QWidget* widget, const QString& name) {
    const QString folder = QDir::currentPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    const QString file = folder + u'/' + name + QStringLiteral(".png");
    // An earlier shot with the same name is overwritten.
    widget->grab().save(file);
    return file;
}
