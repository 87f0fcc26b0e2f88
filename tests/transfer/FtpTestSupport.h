#pragma once

#include "FtpFixture.h"
#include "TestDeadline.h"
#include "TestSupport.h"

#include "core/NotificationWindow.h"
#include "core/ProgressWindow.h"
#include "transfer/FtpTransferObserver.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

/// What the transfer code showed in the corner notification and the progress window, in order:
/// "caption:…", "titulo:…", "info:…", "progreso:…", "rango:min-max", "valor:n", "show", "close" and
/// "archivo:…" (the progress window's lblArchivo).
struct ShownTexts {
    QStringList events;
    /// How often the recording notification asks to be shown a job's progress (none: every state).
    std::chrono::milliseconds interval{0};
    /// Called for every event as it happens (a test may act on the server meanwhile).
    std::function<void(const QString&)> onEvent;

    void add(const QString& e) {
        events << e;
        if (onEvent)
            onEvent(e);
    }
    /// The events that start with the prefix, the prefix removed.
    QStringList with(const QString& prefix) const;
};

/// Installs recording notification and progress windows for its life, and the previous ones after.
class RecordWindows {
public:
    RecordWindows();
    ShownTexts& shown() { return *m_shown; }

private:
    std::shared_ptr<ShownTexts> m_shown;
    SeamOverride<NotificationWindow> m_notification;
    SeamOverride<ProgressWindow> m_progress;
};

/// Keeps every FileTransferProgress.
struct ProgressLog : FtpTransferObserver {
    std::vector<std::pair<int64_t, int64_t>> calls;
    void FileTransferProgress(int64_t current, int64_t total) override { calls.emplace_back(current, total); }
};

/// Bytes that differ from file to file (`seed`) and from place to place.
QByteArray patternBytes(int64_t size, int seed = 0);
QByteArray fileBytes(const QString& path);

/// A test against the shared test FTP server: its own program folder and temporary folder, scripted
/// prompts, a deadline, recording windows and a remote folder of its own ("/<suite>-<test>").
class FtpTest : public PromptTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// The test's remote folder, absolute, and a path inside it.
    QString remote(const QString& name = QString()) const;
    /// The local path of a remote path (the server's root is on this machine).
    QString onServer(const QString& remotePath) const { return m_server.local(remotePath); }

    FtpServer m_server;
    std::optional<TestDeadline> m_deadline;
    std::optional<RecordWindows> m_windows;
    QString m_remote;
};
