#include "FtpTestSupport.h"

#include "core/NotificationWindow.h"
#include "core/ProgressWindow.h"

#include <QDir>
#include <QFile>

namespace {
class RecordingNotification : public NotificationWindow {
public:
    explicit RecordingNotification(std::shared_ptr<ShownTexts> shown) : m_shown(std::move(shown)) {}
    void setCaption(const QString& t) override { m_shown->add(QStringLiteral("caption:") + t); }
    void setTitle(const QString& t) override { m_shown->add(QStringLiteral("titulo:") + t); }
    void setInfo(const QString& t) override { m_shown->add(QStringLiteral("info:") + t); }
    void setProgress(const QString& t) override { m_shown->add(QStringLiteral("progreso:") + t); }
    void setRange(int min, int max) override { m_shown->add(QStringLiteral("rango:%1-%2").arg(min).arg(max)); }
    void setValue(int v) override { m_shown->add(QStringLiteral("valor:%1").arg(v)); }
    void showNotification(long cerrar, int, int, int, int) override {
        // A cerrar of 0 is recorded as "show"; any other value is recorded as "close".
        m_shown->add(cerrar == 0 ? QStringLiteral("show") : QStringLiteral("close"));
    }
    std::chrono::milliseconds showingInterval() const override { return m_shown->interval; }

private:
    std::shared_ptr<ShownTexts> m_shown;
};

class RecordingProgress : public ProgressWindow {
public:
    explicit RecordingProgress(std::shared_ptr<ShownTexts> shown) : m_shown(std::move(shown)) {}
    void setLine1(const QString&) override {}
    void setFile(const QString& t) override { m_shown->add(QStringLiteral("archivo:") + t); }
    void setTotal(int) override {}
    void showWindow() override {}
    void hideWindow() override {}
    void refreshWindow() override {}

private:
    std::shared_ptr<ShownTexts> m_shown;
};
} // namespace

// With events "info:a" and "titulo:b", with("info:") returns ["a"].
QStringList ShownTexts::with(const QString& prefix) const {
    QStringList out;
    for (const QString& e : events)
        if (e.startsWith(prefix))
            out << e.mid(prefix.size());
    return out;
}

// m_shown is declared before the overrides, so it already exists when the factories capture it.
// Each created window holds its own reference, so one window outliving RecordWindows still has its
// ShownTexts.
RecordWindows::RecordWindows()
    : m_shown(std::make_shared<ShownTexts>()),
      m_notification(NotificationWindow::seam(), Seam<NotificationWindow>::Factory([shown = m_shown] {
                         return std::make_unique<RecordingNotification>(shown);
                     })),
      m_progress(ProgressWindow::seam(), Seam<ProgressWindow>::Factory([shown = m_shown] {
                     return std::make_unique<RecordingProgress>(shown);
                 })) {}

QByteArray patternBytes(int64_t size, int seed) {
    QByteArray b(static_cast<qsizetype>(size), Qt::Uninitialized);
    // Multiplying the seed by the odd 7919 and then XORing with a constant gives each seed its own
    // starting state.
    uint32_t x = 2463534242u ^ (static_cast<uint32_t>(seed) * 7919u + 1u);
    for (qsizetype i = 0; i < b.size(); ++i) {
        // One xorshift32 step; its low byte becomes the next output byte.
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b[i] = static_cast<char>(x & 0xff);
    }
    return b;
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    // An unreadable file and an empty file both give an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void FtpTest::SetUp() {
    PromptTest::SetUp();
    REQUIRE_FTP(m_server);
    m_deadline.emplace(std::chrono::seconds(120));
    m_windows.emplace();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_remote =
        QStringLiteral("/%1-%2").arg(QString::fromLatin1(info->test_suite_name()), QString::fromLatin1(info->name()));
    // Test names that contain '/' become underscores, the leading one included, and the first
    // character is then set back to '/'. For example, "/P/Case/0" becomes "_P_Case_0" and then
    // "/P_Case_0".
    m_remote.replace(u'/', u'_').replace(0, 1, u'/');
    // Removing the folder first drops files left by an earlier run of the same test.
    QDir(onServer(m_remote)).removeRecursively();
    QDir().mkpath(onServer(m_remote));
}

void FtpTest::TearDown() {
    // Teardown runs in the reverse order of SetUp, and ending the overrides puts back the previous
    // windows.
    m_windows.reset();
    m_deadline.reset();
    PromptTest::TearDown();
}

QString FtpTest::remote(const QString& name) const {
    return name.isEmpty() ? m_remote : m_remote + u'/' + name;
}
