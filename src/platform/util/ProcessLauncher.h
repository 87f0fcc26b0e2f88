#pragma once

#include "platform/util/Seam.h"

#include <QString>
#include <QStringList>
#include <memory>

/// The process seam: every program the application starts on its own (suite programs, the browser,
/// the URL handler, helper tools) goes through it, so tests see what would start instead of starting it.
/// Programs always get an argument list; no shell ever reads a command built from data.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    /// Starts `program` with `arguments` in `folder` (empty: the current one), without waiting for
    /// it. Returns the process id, or 0 when it could not be started.
    virtual qint64 startDetached(const QString& program, const QStringList& arguments, const QString& folder);

    /// The process-wide launcher (the real one unless a test installed another).
    static ProcessLauncher& instance() { return seam().get(); }
    static Seam<ProcessLauncher>& seam();
};
