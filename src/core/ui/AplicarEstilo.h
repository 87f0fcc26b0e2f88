#pragma once

#include <QList>

class QPushButton;
class QString;
class QWidget;

/// The kinds of control the styling routine knows, and the Qt widget classes that stand for them.
enum class ControlType {
    Other,
    CommandButton, ///< QPushButton; its Cancel flag is the dynamic property "Cancel", Default is isDefault()
    Label,         ///< QLabel; BackStyle opaque is autoFillBackground
    TextBox,       ///< QLineEdit, QTextEdit, QPlainTextEdit
    CheckBox,      ///< QCheckBox
    OptionButton,  ///< QRadioButton
    ComboBox,      ///< QComboBox
    ListBox,       ///< QListWidget
    Frame,         ///< QGroupBox
    SSTab,         ///< QTabWidget
    ListView,      ///< QTreeWidget
    MSFlexGrid,    ///< QTableWidget
    ActivityBar,   ///< any widget whose class is named "UtilNet" or "UtilNetBar"
};
ControlType controlTypeOf(const QWidget* w);

/// The controls of a window, in the window's order, also those inside containers; the inner parts of a
/// control (a combo box's editor, a grid's viewport) are not controls of their own, nor are the parts of
/// a user control.
QList<QWidget*> controlsOf(QWidget* window);
/// Whether a widget is a user control: a control class of the program's own (the code search control,
/// the activity bar), styled as one unit and never reached inside, as the form styling of the suite could
/// not reach into one. A class that stands in for a plain container declares
/// Q_CLASSINFO("ControlContainer", "true") and is walked into like a frame.
bool isUserControl(const QWidget* w);

/// Gives a window the program's look when it loads: the configured font on the ordinary controls and the
/// colours of the configured style on the window and each control; command buttons take a colour by role
/// and activity bars the style's theme. `flat` asks for flat buttons and boxes; a styleOverride of 0 or
/// more replaces the configured style. Nothing here fails: what a control lacks is left as it is.
void AplicarEstilo(QWidget* window, bool flat = true, int styleOverride = -1);
/// Whether the control sits, within 15 containers, inside a tab control.
bool EsContenedorSSTab(QWidget* control);
/// The colour role of a button: 0 neutral, 1 confirm, 2 cancel.
int TipoBoton(QPushButton* button);
/// Shows a progress text on the splash window ("frmsplash") and the main window's bar ("frmmdi") when
/// they are open; `processEvents` lets pending events run once afterwards.
void ActualizaSplash(const QString& text, bool processEvents);
/// Makes AplicarEstilo(window, true, -1) the look the database layer's forms take when they load.
void installFormStyling();
