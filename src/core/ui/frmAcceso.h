#pragma once

#include "db/AccessDialog.h"

#include <QDialog>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

/// The connection and login dialog: the operator names the server, database and platform, types the
/// application user and password, picks one of the connections saved on this machine, registers a
/// new one or puts a desktop shortcut for it. Accepting checks nothing; the callers open the
/// connection and check the user. Hidden, not unloaded, between showings.
class frmAcceso : public QDialog {
    Q_OBJECT
public:
    explicit frmAcceso(QWidget* parent = nullptr);

    /// The settings key of the maker's web address that Label8 shows and opens (empty: none).
    static constexpr const char* MakerAddressKey = "MakerWebAddress";

    bool Aceptar = false; ///< the operator confirmed (true) or cancelled (false)

    QLabel* Label1_0;      ///< "AUTENTICACION"
    QLabel* Label1_1;      ///< "Conexiones registradas"
    QLabel* Label1_2;      ///< "Control de Acceso"
    QGroupBox* framAcceso; ///< holds the login rows
    QLabel* Label2;
    QLineEdit* TxtUserId;
    QLabel* Label3;
    QLineEdit* TxtUserPassword;
    QLabel* Label4;
    QLineEdit* TxtDbName;
    QLabel* Label5;
    QLineEdit* TxtServidor;
    QLabel* Label6;
    QComboBox* CboPlataformaDB; ///< 0 SQL Server, 1 ORACLE
    QLineEdit* TxtPuerto;
    QPushButton* bcAceptar;
    QPushButton* bcCancelar;
    QListWidget* lstBases; ///< keys of the saved connections
    QPushButton* CmdRegistrar;
    QPushButton* CmdLineaComando;
    QLabel* Label7; ///< the maker's name
    QLabel* Label8; ///< the maker's web address
    QFrame* Line1;

    /// What loading the form does: centre it, fill the list (its first entry applied), give the empty
    /// boxes their cue texts and the program's look.
    void Form_Load();
    /// When "BASES.TXT" does not exist, registers the typed connection.
    void RegistrarBases();
    /// Fills the list from "BASES.TXT" and selects (so applies) its first entry.
    void llenarlist();
    /// Looks the key up in "BASES.TXT"; the saved connection found fills SelServidor and SelDbName.
    void DatosBase(const QString& Nombre);
    /// Applies the selected entry: server (its ":port" into TxtPuerto) and database; user and
    /// password emptied, so the operator types them every time.
    void AsignarDatosBase();
    /// Shows the box's cue text while the box is empty (a box holding only blanks, or the cue itself, is
    /// emptied). The cue is never part of the box's text.
    void MensajeInicial(QLineEdit* ObjTxt);
    /// The cue text of a login box, by its name (empty for the password and any other box).
    static QString cueText(const QLineEdit* box);

    void bcAceptar_Click();
    void bcCancelar_Click();
    void CmdRegistrar_Click();
    void CmdLineaComando_Click();
    void Label8_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// Closing the window in any other way cancels.
    void reject() override;

private:
    /// Room beside a cue in its box, in pixels, so that it never touches the box's edge.
    static constexpr int CueSpace = 16;
    void buildControls();

    QString RutaBases;
    QString SelServidor;
    QString SelDbName;
    QString SelUsuario;
    QString SelPuerto;
    bool m_inMensajeInicial = false;
};

/// frmAcceso as the connection dialog the database class and start-up show: one instance, loaded on
/// first use, kept between showings until unloaded.
class frmAccesoDialog : public AccessDialog {
public:
    frmAccesoDialog();
    ~frmAccesoDialog() override;
    bool showModal(Values& values) override;
    void hide() override;
    /// Deletes the form; never called from inside one of its own handlers.
    void unload() override;

    frmAcceso* form(); ///< the loaded form (loads it when needed)

private:
    frmAcceso* m_form = nullptr;
};

/// Makes frmAcceso the program's connection dialog (interactive runs; unattended runs install none).
void installAccessDialog();
