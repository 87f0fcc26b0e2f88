#pragma once

#include "platform/util/RuntimeError.h"
#include "platform/util/Variant.h"
#include "suitecontrols/codesearch/CodeSearchDatabase.h"
#include "suitecontrols/codesearch/ColumnMap.h"

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;

/// The code search control a host form places beside a code field of the ERP. The user types part of a
/// code or a description; every change searches one table through the control's own connection and
/// lists up to 100 matches. Arrow down, Enter or a double click takes an entry: `codigo` is set to its
/// code and CodigoSeleccionado is raised; Escape and the clear image report an empty `codigo`. For the
/// table "FECHA" a month calendar stands in for the list; for some small code tables the add image
/// creates the typed description with the next code.
///
/// A host sets ConnString, optionally idLista, Usuario, Cuenta and Buscar, calls BusquedaDisponible with
/// the table name, and reads `codigo` when CodigoSeleccionado is raised. Boxes go through the prompt layer.
/// Child controls keep the names `TxtBusqueda`, `LstBusqueda`, `IMGOK`, `imgMas`, `ImgX`, `Calendar`,
/// `CmbMes`, `CmbAño`, `LblDesc_0`..`LblDesc_6` and `OptDia_0`..`OptDia_41`.
class BusquedaCodigo : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString ConnString READ ConnString WRITE setConnString)
    Q_PROPERTY(QString gConnString READ gConnString WRITE setgConnString)
    Q_PROPERTY(QString Tabla READ Tabla WRITE setTabla)
    Q_PROPERTY(int SelStartInicial READ SelStartInicial WRITE setSelStartInicial)

public:
    explicit BusquedaCodigo(QWidget* parent = nullptr);
    ~BusquedaCodigo() override;

    /// The connection text of the control's own connection; gConnString is a second name for it.
    QString ConnString() const;
    void setConnString(const QString& text);
    QString gConnString() const { return ConnString(); }
    void setgConnString(const QString& text) { setConnString(text); }
    /// The table searched; writing it only stores it (BusquedaDisponible chooses the columns).
    QString Tabla() const { return m_columns.tabla; }
    void setTabla(const QString& tabla) { m_columns.tabla = tabla; }
    /// Caret position put into the box when it gets the focus while the calendar is shown.
    int SelStartInicial() const { return m_selStartInicial; }
    void setSelStartInicial(int position) { m_selStartInicial = position; }

    // What the host reads and writes directly.
    QString Buscar;             ///< the text to search for; set before BusquedaDisponible to start with a search
    QString TextoIngresado;     ///< the text the last search took from the box
    QString codigo;             ///< the chosen code, set just before CodigoSeleccionado
    QString CodigoNoConfirmado; ///< the box text at its last change
    QString CodigoAnt, TablaEspecial, CampoEspecial, CodigoEspecial, FechaCalendario; ///< kept for hosts
    QString idLista;                      ///< price list: when not blank the articles of that list are searched
    QString Cuenta;                       ///< account of the telephone query and of new maintenance items
    QString Usuario;                      ///< narrows clients and suppliers to the user's salesman; rights to add
    bool DeshabilitarBCArticulos = false; ///< article search disabled (setting "DeshabilitaBusquedaCodigoArt")
    bool DeshabilitarBCTodos = false;     ///< every search disabled (setting "DeshabilitaBusquedaCodigo")

    /// Sets the control up for a table: opens the connection when needed, chooses the columns (the name
    /// may be rewritten for the caller), offers the add where allowed and, when Buscar is set, searches.
    /// False when the table cannot be searched.
    bool BusquedaDisponible(QString& tabla);
    bool BusquedaDisponible(const QString& tabla);
    /// Opens the connection and reads the two disabling settings.
    void AbrirConexion();
    /// Searches for Buscar and fills the list.
    void Busqueda();
    /// One setting through the ERP's settings procedure (see CodeSearchDatabase::sp_Cfg).
    QString sp_Cfg(const QString& Campo, QString& ValorAux);
    QString sp_Cfg(const QString& Campo);
    static QString FmtLeerCodigo(const QString& codigo, const Variant& Largo = Variant());
    static QString FieldVal(const Variant& recFieldVal);
    int TratamientoErrores(const ErrorInfo& error, const Variant& Botones = Variant(),
                           const Variant& Rutina = Variant());
    /// Whether a new code may be added to the current table; sets the width of new codes.
    bool AltaDisponible();
    /// Opens the month calendar in place of the list.
    void CargarCalendario();
    /// Sets `codigo` from the box (`DesdeTxt`, or while the calendar is shown) or from the current list
    /// entry ("" when there is none), then raises CodigoSeleccionado.
    void ObtieneCodigo(bool DesdeTxt);
    /// The dd/mm/yyyy typing mask for a box whose "Tag" property is "FECHA" (see DateMask).
    void ClsDatosOk(QLineEdit* Textos, int16_t& KeyAscii);
    /// Index of the first day button whose caption equals `Caption` as text; 0 when none does.
    int16_t IndCaption(const Variant& Caption) const;
    void CargarMesAño();
    /// Lays out a month (a number, or text that reads as one) of a year.
    void ArmarAlmanaque(const Variant& Mes, const Variant& año);
    /// Selects a day button without counting as a click; `Asignar` swaps its red and blue.
    void Seleccionar(const Variant& DIA, bool Asignar);
    static QString NombreMes(int16_t Nromes);
    static int16_t Nromes(const QString& NombreMes);
    static int16_t CantidadDeDiasDelmes(const Variant& Mes, const Variant& año);

    bool ConexionAbierta() const { return m_db.ConexionAbierta(); }
    /// The width of new codes that the last AltaDisponible set.
    int16_t LargoCodigo() const { return m_largoCodigo; }

    QSize sizeHint() const override;

signals:
    /// The user chose a code (or cleared the field): read `codigo`.
    void CodigoSeleccionado();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Key and character codes the handlers act on.
    static constexpr int KeyBackspace = 8;
    static constexpr int KeyEnter = 13;
    static constexpr int KeyEscape = 27;
    static constexpr int KeyDown = 40;

    void buildControls();
    void buildCalendar();
    void AplicarEstiloPlano();
    void layOut();
    /// Puts a text into the box. With `search` false the change only copies the text (the calendar
    /// writing its own box must not search again).
    void setBoxText(const QString& text, bool search = true);
    QString tag() const;
    bool calendarShown() const;
    /// The control works as a date field (its table is "FECHA").
    bool dateMode() const;
    /// Its size as a date field, with the calendar open or closed.
    QSize dateSize() const;

    void TxtBusqueda_Change();
    void TxtBusqueda_GotFocus();
    void TxtBusqueda_MouseDown();
    bool TxtBusqueda_KeyDown(int keyCode);
    void TxtBusqueda_KeyPress(int16_t& KeyAscii);
    void enterInBox();
    void LstBusqueda_Click();
    void LstBusqueda_DblClick();
    void LstBusqueda_KeyUp(int keyCode);
    void UserControl_KeyDown(int keyCode);
    void IMGOK_Click();
    void imgMas_Click();
    void ImgX_Click();
    void OptDia_Click(int Index);
    void OptDia_DblClick(int Index);
    void OptDia_KeyPress(int Index, int16_t& KeyAscii);
    void CmbMes_Click();
    void CmbAño_Click();
    /// Writes the date of day button `Index` in the month and year shown; false when they make no date.
    bool writeDay(int Index);
    void setDayColor(int Index, uint32_t color);
    uint32_t dayColor(int Index) const;

    CodeSearchDatabase m_db;
    SearchColumns m_columns;       ///< `Tabla`, `CampoCodigo`, `CampoDescripcion`, `CondicionExtra`
    bool m_omitirBusqueda = false; ///< `OmitirBusqueda`: the next search only clears it
    int16_t m_largoCodigo = 0;     ///< `LargoCodigo`
    int m_selStartInicial = 0;
    bool m_selectionGuard = false; ///< day clicks count only while it is set
    bool m_inChange = false;
    std::optional<QSize> m_codeSize; ///< the size for codes, kept while the control works as a date field

    QLineEdit* m_txtBusqueda = nullptr;
    QLabel* m_imgOk = nullptr;
    QLabel* m_imgMas = nullptr;
    QLabel* m_imgX = nullptr;
    QListWidget* m_lstBusqueda = nullptr;
    QFrame* m_calendar = nullptr;
    QComboBox* m_cmbMes = nullptr;
    QComboBox* m_cmbAño = nullptr;
    std::array<QLabel*, 7> m_lblDesc{};
    std::array<QAbstractButton*, 42> m_optDia{};
    QButtonGroup* m_days = nullptr;
};
