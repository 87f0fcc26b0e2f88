#pragma once

#include "publication/PublicLink.h"
#include "publication/PublicationSettings.h"
#include "publisher/UploadWindow.h"

#include <QString>

// One publication of the current catalogue: its rows rebuilt in V_MV_INSERT, the shop account and the
// catalogue's lines sent to the web shop, the changed thumbnails and the category images sent by FTP,
// then the public link. It takes everything from its settings and gives everything back in its outcome:
// it needs no window, and reads nothing a window shows.

/// The setting naming the suite's catalogue editor (a program of the program folder, or a full path).
inline const QString CatalogueEditorKey = QStringLiteral("CatalogueEditorProgram");

/// Where a publication shows its progress: the publication window's labels and progress picture (see
/// UploadWindow) and its title.
class PublicationWindow : public UploadWindow {
public:
    /// The title label's new text once the catalogue's rows are built (lblTitulo).
    virtual void setCatalogueTitle(const QString& text) = 0;
};

/// How a run ended.
enum class PublicationEnd {
    Published,    ///< rows on the web, every queued image sent, a link obtained
    NotPublished, ///< a step failed or was cancelled (the reason says which)
    NotStarted,   ///< a check failed before anything was sent (no catalogue, no account code, no web shop row)
};

struct PublicationOutcome {
    PublicationEnd end = PublicationEnd::NotStarted;
    QString reason;  ///< why it did not publish (or what was left unsent); empty when Published
    LinkResult link; ///< the public link asked for at the end, or why none came; empty when the run ended before
    /// The run reached its end (its last step, or the end a missing web shop row leads to): a request to
    /// send every image again ("PUBLICAR TODO") is used up.
    bool ranToEnd = false;
    /// The run has shown the reason in a box of its own already.
    bool reasonShown = false;
    /// The run changed what the web shop holds (the catalogue's rows reached it, whole or in part): a link
    /// given before the run no longer speaks for it.
    bool webChanged = false;

    /// The link to print or open: the one obtained, when it is a web address (http or https); else empty.
    QString webLink() const;
};

/// Runs one publication with `settings` (the handler of "PUBLICAR" calls it), copied as the run starts: what
/// becomes of the caller's object while the run lets events run changes nothing of it. `publishAll` sends every
/// image whose thumbnail exists, changed or not. Progress goes to `window` when one is given. Boxes go
/// through the prompt layer: an unattended run logs them and takes their safe answer. Failures that escape
/// a step raise after the banner was closed.
PublicationOutcome publishCatalogue(const PublicationSettings& settings, bool publishAll,
                                    PublicationWindow* window = nullptr);
