#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

/// Ends the test run when the scope is not left in time: a watchdog prints the test's name and the
/// limit on standard error and ends the process with a failure, so a hang (an endless loop, a server
/// that never answers, a window that never comes) fails in seconds instead of stalling ctest. Put one
/// at the top of every network test, or in its fixture. The stand-in servers the test started (OwnFtpServer,
/// HttpFake) end with the process (see StandInProcess.h), so none of them holds ctest up afterwards.
/// A table of cases bounds each row by itself: a fixture's deadline emplaced again at the top of the row, named by
/// `what`, so the table's length never counts against one bound and the message names the row that hung.
class TestDeadline {
public:
    explicit TestDeadline(std::chrono::milliseconds limit, std::string what = std::string());
    ~TestDeadline();
    TestDeadline(const TestDeadline&) = delete;
    TestDeadline& operator=(const TestDeadline&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_left = false;
    std::thread m_watchdog;
};
