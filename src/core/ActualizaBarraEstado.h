#pragma once

#include <QString>

/// What ActualizaBarraEstado needs of a status bar: text panels found by key, and by position (1 to
/// count) for their widths. The main window's bar has seven: "VERSION", "SERVER", "BASEDEDATOS",
/// "USUARIO", "CAJA", a date panel without key, "MENSAJE".
class StatusPanels {
public:
    virtual ~StatusPanels() = default;
    virtual int width() const = 0; ///< the bar's width in pixels
    virtual int count() const = 0;
    virtual bool has(const QString& key) const = 0;
    virtual QString text(const QString& key) const = 0;
    virtual void setText(const QString& key, const QString& text) = 0;
    virtual void setToolTip(const QString& key, const QString& text) = 0;
    virtual void setWidth(int position, int width) = 0;
};

/// Shows the message of the moment in "MENSAJE". The first call on a bar also sets the panels' widths and
/// fills in the server, user, database, cash box and program version; on the way it gives the cash box
/// (gCaja, "1" when empty) its row in V_TA_Cajas when it has none. A step that fails is skipped.
void ActualizaBarraEstado(StatusPanels& bar, const QString& msg);

/// The program's version as the status bar shows it: "V.major.minor.revision".
QString versionText();
