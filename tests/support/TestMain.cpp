#include <QApplication>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// The memory check build reads these when a test starts, so a test run by hand behaves as under CI.
extern "C" const char* __lsan_default_suppressions() {
    // MariaDB Connector/ODBC keeps about 1 KB for every connection it opens and never frees it: a known
    // leak of the driver, not of this program. Its frames carry no symbols, so the library is named.
    return "leak:libmaodbc.so\n";
}
extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1";
}
#endif

int main(int argc, char** argv) {
    // Widgets need a platform, and tests never have a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
