#pragma once

#include "platform/util/ProgressThrottle.h"

#include <QString>
#include <memory>
#include <optional>

class QTimer;

/// The corner notification of one FTP job: its caption ("||FTP Subiendo||", "||FTP Descargando||"), a title and an
/// information line; the bar and its line are the client's (OcultarMsg). A job of many files names them at the
/// window's pace (its showingInterval): the first, the last, and one whenever the interval is over, since showing
/// each of thousands of small files (a repaint, and events let run twice) would cost far more than sending them. A
/// file that starts before the interval is over is named once it is, if it still travels: a slow file never travels
/// under the name of the one before. Failures and second tries are always shown.
class FtpJobNotice {
public:
    FtpJobNotice();
    ~FtpJobNotice();
    FtpJobNotice(const FtpJobNotice&) = delete;
    FtpJobNotice& operator=(const FtpJobNotice&) = delete;

    /// A file of a list or of "TODOS" starts its upload under `titulo`: "Subiendo " and its name, shown at once with
    /// the window's events let run when it is the first, the `last` or due; else shown once the interval is over.
    /// Nothing of it is shown unless `named` (the job has no server, or was stopped).
    void starts(const QString& titulo, const QString& name, bool last, bool named);
    /// That file's upload is over: the window's events run once more when its start or a failure was shown.
    void ends();
    /// A failure of the file: "** FALLO  " and its name, the window shown at once when `show`.
    void failure(const QString& titulo, const QString& name, bool show);
    /// Its second try: "** REINTENTANDO  ", then "** OK  " or "** FALLO  " once it ended.
    void retrying(const QString& titulo, const QString& name);
    void retried(const QString& titulo, const QString& name, bool done);
    /// A pause before another try (of the login, the folder or an upload): `titulo` and `info` say what was refused and
    /// when it is tried again; shown at once.
    void pausing(const QString& titulo, const QString& info);
    /// Shows the window as it stands (a failure, a second try).
    void show();
    /// One file of a single job: "Subiendo " or "Descargando " and its name, shown.
    void single(bool download, const QString& name);
    /// The job is over: the window shrinks away.
    void close();

private:
    void put(const QString& caption, const QString& titulo, const QString& info);
    /// Names the file waiting for its turn, once the interval is over.
    void nameWaiting();

    ProgressThrottle m_turns;
    std::chrono::milliseconds m_interval;
    struct Waiting {
        QString titulo;
        QString name;
    };
    std::optional<Waiting> m_waiting; ///< the file travelling unnamed
    std::unique_ptr<QTimer> m_later;
    bool m_shown = false; ///< the file's start or a failure of it was shown
};
