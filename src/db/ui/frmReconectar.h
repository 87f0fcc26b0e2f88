#pragma once

#include "db/ReconnectWindow.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

/// The small window shown while the program tries to get its database connection back.
class frmReconectar : public QDialog {
    Q_OBJECT
public:
    explicit frmReconectar(QWidget* parent = nullptr);

    bool Cancelar = false;   ///< "Cerrar Sistema" was pressed
    bool Reintentar = false; ///< "Reintentar" was pressed

    QLabel* lblMensaje;
    QProgressBar* prgIntentos;
    QPushButton* CmdReintentar;
    QPushButton* cmdCancelar;

    /// Centres the window on the screen and resets its state, as loading the form does.
    void load();
};

/// Adapts frmReconectar to the database class's reconnect loop.
class frmReconectarWindow : public ReconnectWindow {
public:
    frmReconectarWindow();
    ~frmReconectarWindow() override;
    bool closeRequested() const override;
    void setCloseRequested(bool on) override;
    bool retryRequested() const override;
    void setRetryRequested(bool on) override;
    void setMessage(const QString& text) override;
    void setProgress(int percent) override;
    void setRetryEnabled(bool on) override;
    void showWindow() override;
    void unloadWindow() override;

    frmReconectar* form(); ///< the loaded form (loads it when needed)

private:
    frmReconectar* m_form = nullptr;
};
