#pragma once

#include "publisher/UploadWindow.h"

#include <QString>
#include <QStringList>

// One publication of the current catalogue: its rows rebuilt in V_MV_INSERT, the shop account and the
// catalogue's lines sent to the web shop, the changed thumbnails and the category images sent by FTP,
// then the public link.

/// The setting naming the suite's catalogue editor (a program of the program folder, or a full path).
inline const QString CatalogueEditorKey = QStringLiteral("CatalogueEditorProgram");

/// What the run needs of the publication window beyond its progress controls.
class PublicationWindow : public UploadWindow {
public:
    virtual QString catalogue() const = 0;
    virtual bool unattended() const = 0;          ///< Automatico
    virtual bool fromCatalogueEditor() const = 0; ///< EsDesdeCatalogo
    virtual bool publishAll() const = 0;          ///< PublicarTodo
    virtual void setPublishAll(bool on) = 0;
    /// The web shop's server, database, user and password (Server, Dbname, User, Pass).
    virtual void setWebLogin(const QString& server, const QString& database, const QString& user,
                             const QString& password) = 0;
    virtual QString webServer() const = 0;
    virtual void connectWeb() = 0;                           ///< ConectarMySQL with the window's login
    virtual void setCatalogueTitle(const QString& text) = 0; ///< lblTitulo
    virtual QString linkText() const = 0;                    ///< txtLink
    virtual void clearLink() = 0;
    virtual void GeneraLink(bool Ejecuta) = 0;
    /// Opens the link in the browser and applies the window's style again (interactive end).
    virtual void openLink(const QString& link) = 0;
};

/// How a run ended.
enum class PublicationEnd {
    Published,    ///< rows on the web, every queued image sent, a link obtained
    NotPublished, ///< a step failed or was cancelled (the reason says which)
    NotStarted,   ///< a check failed before anything was sent (no catalogue, no account code, no web shop row)
};

struct PublicationOutcome {
    PublicationEnd end = PublicationEnd::NotStarted;
    QString reason; ///< why it did not publish (or what was left unsent); empty when Published
    QString link;   ///< the public link, when one was obtained
};

/// Runs one publication on the window (the handler of "PUBLICAR"). Failures that escape a step raise
/// after the banner was closed.
PublicationOutcome CmdPublicar_Click(PublicationWindow& window);
