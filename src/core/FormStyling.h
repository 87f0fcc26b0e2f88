#pragma once

#include <QColor>
#include <QString>
#include <cstdint>

/// A colour as the program stores it: 0x00BBGGRR, red in the low byte. Values with the high bit set
/// name a system colour (0x8000000F is the button face).
using OleColor = uint32_t;

constexpr OleColor rgbColor(int r, int g, int b) {
    return static_cast<OleColor>(r & 0xFF) | static_cast<OleColor>(g & 0xFF) << 8 |
           static_cast<OleColor>(b & 0xFF) << 16;
}
constexpr OleColor ButtonFaceColor = 0x8000000F;
constexpr OleColor WhiteColor = 0xFFFFFF;
constexpr OleColor ConfirmButtonColor = rgbColor(46, 160, 67);
constexpr OleColor CancelButtonColor = rgbColor(196, 57, 57);

/// The colour for painting; system colours are looked up in the application's palette.
QColor toQColor(OleColor c);
/// The stored form of a painted colour.
OleColor fromQColor(const QColor& c);

/// The nine colours of one look.
struct PaletaEstilo {
    OleColor FondoForm;    ///< window and container background
    OleColor FondoFijo;    ///< fixed cells of grids
    OleColor FondoEntrada; ///< input controls
    OleColor Texto;        ///< ordinary text
    OleColor TextoMarco;   ///< frame captions
    OleColor FondoBoton;   ///< neutral button
    OleColor TextoBoton;   ///< button text when buttons are not flat
    OleColor Grilla;       ///< grid lines
    OleColor GrillaFija;   ///< grid lines of fixed cells
    friend bool operator==(const PaletaEstilo&, const PaletaEstilo&) = default;
};

/// The palette of a style number; style 1 is dark on the main (MDI) window and grey elsewhere.
/// Numbers outside 0 to 4 share the last palette.
PaletaEstilo paletteForStyle(int style, bool mdiWindow);

/// The style number of the last styling call.
extern int EstiloActual;

/// The activity bars' colour theme for a style number: 0 -> 1, 2 -> 3, 3 -> 4, 4 -> 5, else 2.
int TemaDeEstilo(int n);
/// Each channel of a moved fraction f of the way towards b, rounded half to even.
OleColor MezclarColor(OleColor a, OleColor b, float f);
/// Whether the colour's weighted brightness (single precision) is below 140. A system colour's bytes are
/// taken as they are.
bool EsColorOscuro(OleColor c);

/// The colour role of a command button.
enum class ButtonRole { Neutral = 0, Confirm = 1, Cancel = 2 };
/// Cancel buttons cancel, default buttons confirm; otherwise the caption's words decide, confirm words first.
ButtonRole buttonRoleOf(bool cancelFlag, bool defaultFlag, const QString& caption);
/// The back colour of a flat button of that role.
OleColor buttonBackColor(const PaletaEstilo& palette, ButtonRole role);

/// The look configured for this session user and database in "rk512tw.ini".
struct StyleSettings {
    QString font = QStringLiteral("Segoe UI");
    double fontSize = 9;
    int style = 4;
};
/// Reads the sections <USER>_<DB>Font, <USER>_<DB>FontSize and <USER>_<DB>Styles afresh.
StyleSettings readStyleSettings();
