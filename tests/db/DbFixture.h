#pragma once

#include "BackendParam.h"
#include "LoopbackPorts.h"
#include "MariaDbFixture.h"
#include "SqliteFixture.h"
#include "TestDeadline.h"
#include "TestSupport.h"
#include "db/DB_Dll.h"
#include "db/ReconnectWindow.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/Clock.h"

#include <QDateTime>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

/// A reconnect window that records what the loop shows and lets the test press its buttons.
class RecordingReconnectWindow : public ReconnectWindow {
public:
    struct State {
        std::vector<int> progress;
        std::vector<bool> retryEnabled;
        QString message;
        int shown = 0;
        int unloaded = 0;
        bool closeRequested = false;
        bool retryRequested = false;
        std::function<void(int)> onProgress; ///< called with each progress value
    };
    explicit RecordingReconnectWindow(State* s) : m_s(s) {}
    bool closeRequested() const override { return m_s->closeRequested; }
    void setCloseRequested(bool on) override { m_s->closeRequested = on; }
    bool retryRequested() const override { return m_s->retryRequested; }
    void setRetryRequested(bool on) override { m_s->retryRequested = on; }
    void setMessage(const QString& text) override { m_s->message = text; }
    void setProgress(int percent) override {
        m_s->progress.push_back(percent);
        if (m_s->onProgress)
            m_s->onProgress(percent);
    }
    void setRetryEnabled(bool on) override { m_s->retryEnabled.push_back(on); }
    void showWindow() override { ++m_s->shown; }
    void unloadWindow() override { ++m_s->unloaded; }

private:
    State* m_s;
};

/// Ends sessions of the test MariaDB from a thread and a connection of its own while the test's
/// statement runs, as a server-side KILL or a dropped link does.
class SessionKiller {
public:
    /// Kills session `id` once, `delayMs` after construction.
    SessionKiller(const MariaDbServer& server, const QString& id, int delayMs)
        : m_thread([this, text = server.connectionText(), id, delayMs] {
              if (wait(delayMs))
                  return;
              Connection cnn;
              try {
                  cnn.open(text);
                  cnn.execute(QStringLiteral("KILL ") + id);
                  ++m_kills;
              } catch (const RuntimeError&) {
              }
          }) {}
    /// Kills, whenever it shows, every other session whose running statement holds `marker`.
    SessionKiller(const MariaDbServer& server, const QString& marker)
        : m_thread([this, text = server.connectionText(), marker] {
              Connection cnn;
              try {
                  cnn.open(text);
                  while (!wait(50)) {
                      Recordset rs = cnn.execute(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST "
                                                                "WHERE INFO LIKE '%%1%' AND ID <> CONNECTION_ID()")
                                                     .arg(marker));
                      for (; rs.state() == ado::StateOpen && !rs.eof(); rs.moveNext()) {
                          try {
                              cnn.execute(QStringLiteral("KILL ") + rs.value(QStringLiteral("ID")).toString());
                              ++m_kills;
                          } catch (const RuntimeError&) {
                          }
                      }
                  }
              } catch (const RuntimeError&) {
              }
          }) {}
    ~SessionKiller() { stop(); }
    /// Ends the killing and waits for a KILL under way: the victim may see its link die before the KILL
    /// statement returns, so kills() is only final once this has returned.
    void stop() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_cv.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    int kills() const { return m_kills; }

private:
    /// Waits, or less when stopped; true once stopped.
    bool wait(int ms) {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop; });
    }
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_stop = false;
    std::atomic<int> m_kills{0};
    std::thread m_thread; // last: it starts once the members above exist
};

/// gDB connected to a fresh SQLite ERP file or to the test MariaDB, with a scripted prompter, a
/// clock that does not sleep and a recording reconnect window. Table names carry the process id,
/// since tests run in parallel processes against the one server.
class DbTest : public PromptTest, public ::testing::WithParamInterface<Db> {
protected:
    void SetUp() override {
        PromptTest::SetUp();
        m_clockGuard.emplace();
        m_clock = &m_clockGuard->clock();
        ReconnectWindow::seam().setFactory([this] { return std::make_unique<RecordingReconnectWindow>(&m_window); });
        if (GetParam() == Db::Sqlite) {
            SqliteFixture::create(folder(), QStringLiteral("ERP"), QString());
            m_text = SqliteFixture::connectionText(folder(), QStringLiteral("ERP"));
        } else {
            REQUIRE_MARIADB(m_server);
            m_text = m_server.connectionText();
        }
        DB_Dll& db = gDB();
        db.gServidor = QStringLiteral("servidor-prueba");
        db.gDBName = QStringLiteral("ERP");
        db.OpenServerADODB(false, ado::UseClient, m_text, false, false);
        ASSERT_TRUE(db.gOpenFlag);
        ASSERT_EQ(db.gCnn().state(), ado::StateOpen);
        m_suffix = QString::number(getpid());
    }

    void TearDown() override {
        DB_Dll& db = gDB();
        for (const QString& t : m_dropAtEnd) {
            try {
                if (db.gCnn().state() == ado::StateOpen)
                    db.gCnn().execute(QStringLiteral("DROP TABLE ") + t);
            } catch (...) {
            }
        }
        m_clockGuard.reset();
        PromptTest::TearDown();
    }

    bool sqlite() const { return GetParam() == Db::Sqlite; }
    /// A table name of this process, dropped after the test.
    QString table(const QString& base) {
        const QString name = base + u'_' + m_suffix;
        run(QStringLiteral("DROP TABLE IF EXISTS ") + name);
        m_dropAtEnd.push_back(name);
        return name;
    }
    /// Text column type that compares like SQL Server's on both backends.
    QString text(int n) const {
        return QStringLiteral("VARCHAR(%1)").arg(n) + (sqlite() ? QStringLiteral(" COLLATE SQLSERVER_CI") : QString());
    }
    /// Runs SQL straight on gDB's connection (fixture set-up, not the code under test).
    void run(const QString& sql) { gDB().gCnn().execute(sql); }
    /// Number of rows a query gives, read straight from the connection.
    long count(const QString& sql) {
        Recordset rs = gDB().gCnn().execute(sql);
        return rs.state() == ado::StateOpen ? rs.recordCount() : -1;
    }
    /// The server's id of gDB's session.
    QString sessionId() {
        Recordset rs = gDB().gCnn().execute(QStringLiteral("SELECT CONNECTION_ID() AS id"));
        return rs.value(QStringLiteral("id")).toString();
    }
    /// Ends gDB's connection from the server side, as a dropped link does.
    void killConnection() { ASSERT_EQ(m_server.adminSql(QStringLiteral("KILL ") + sessionId()), 0); }
    /// A connection text of the same kind that reaches nobody (a closed port on 127.0.0.1, held for the test).
    QString unreachableText() {
        if (!m_closedPort)
            m_closedPort.emplace();
        MariaDbServer closed = m_server;
        closed.port = m_closedPort->port();
        return closed.connectionText();
    }

    TestClock* m_clock = nullptr;
    RecordingReconnectWindow::State m_window;
    MariaDbServer m_server;
    QString m_text;
    QString m_suffix;
    std::vector<QString> m_dropAtEnd;

private:
    std::optional<TestClockGuard> m_clockGuard;
    std::optional<ClosedPort> m_closedPort;
};
