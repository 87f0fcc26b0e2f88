#include "TestDeadline.h"

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

#if defined(__SANITIZE_ADDRESS__)
// The memory check build reads these when a test starts, so a test run by hand behaves as under CI.
extern "C" const char* __lsan_default_suppressions() {
    // MariaDB Connector/ODBC keeps about 1 KB for every connection it opens and never frees it: a known
    // leak of the driver, not of this program. Its frames carry no symbols, so the library is named.
    return "leak:libmaodbc.so\n";
}
// GCC 12's runtime takes some thread-local blocks for ones of a glibc older than 2.25 and reads two words
// before them; at exit the leak check's tracer then dies now and then ("Tracer caught signal 11") although
// nothing leaked. Not intercepting __tls_get_addr avoids it (the test command sets it for child programs too).
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1";
}
#endif

namespace {
/// Gives every test of the run the same deadline (--test-deadline=SECONDS, set for the widget tests).
class DeadlinePerTest : public ::testing::EmptyTestEventListener {
public:
    explicit DeadlinePerTest(std::chrono::seconds limit) : m_limit(limit) {}
    void OnTestStart(const ::testing::TestInfo&) override { m_deadline = std::make_unique<TestDeadline>(m_limit); }
    void OnTestEnd(const ::testing::TestInfo&) override { m_deadline.reset(); }

private:
    std::chrono::seconds m_limit;
    std::unique_ptr<TestDeadline> m_deadline;
};

/// Takes "--test-deadline=SECONDS" out of the arguments; 0 when it is not there.
int takeDeadline(int& argc, char** argv) {
    static const char flag[] = "--test-deadline=";
    int seconds = 0;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], flag, sizeof flag - 1) == 0)
            seconds = std::atoi(argv[i] + sizeof flag - 1);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return seconds;
}
} // namespace

int main(int argc, char** argv) {
    // Widgets need a platform, and tests never have a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const int deadline = takeDeadline(argc, argv);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (deadline > 0)
        ::testing::UnitTest::GetInstance()->listeners().Append(new DeadlinePerTest(std::chrono::seconds(deadline)));
    return RUN_ALL_TESTS();
}
