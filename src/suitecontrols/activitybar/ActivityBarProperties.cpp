/*
 * Property setters and initial defaults of the activity bar. Each setter writes into m_settings,
 * clamps or derives dependent fields, lays out or recolours, and announces its property name.
 * Alias setters, such as MostrarTitulo for ShowCaptions or TopBotones for TopOffset, share one
 * field. A setter that delegates to another announces both names. The Boton accessors make sure
 * the default items exist before touching a key, ActualizarBotones refreshes font, icons and
 * layout, and UserControl_InitProperties gives a new bar its starting values and items.
 */
#include "ActivityBar.h"
#include "BarIcons.h"

#include "platform/util/TextRules.h"

// Every setter stores, lays out where the setting changes the layout, and announces its own name
// (also when the value did not change), so the host knows to store the bar again.

void ActivityBar::setImpresoraCheckable(bool v) {
    m_settings.ImpresoraCheckable = v;
    // Turning off checkability also clears the check, so an item can never be checked without
    // being checkable.
    if (!v)
        m_settings.ImpresoraChecked = false;
    RelayoutItems();
    announce(QStringLiteral("ImpresoraCheckable"));
}

void ActivityBar::setImpresoraChecked(bool v) {
    // When the item is not checkable the call is ignored entirely, with no layout and no
    // announcement.
    if (!m_settings.ImpresoraCheckable)
        return;
    m_settings.ImpresoraChecked = v;
    RelayoutItems();
    announce(QStringLiteral("ImpresoraChecked"));
}

void ActivityBar::setCompartirCheckable(bool v) {
    m_settings.CompartirCheckable = v;
    if (!v)
        m_settings.CompartirChecked = false;
    RelayoutItems();
    announce(QStringLiteral("CompartirCheckable"));
}

void ActivityBar::setCompartirChecked(bool v) {
    if (!m_settings.CompartirCheckable)
        return;
    m_settings.CompartirChecked = v;
    RelayoutItems();
    announce(QStringLiteral("CompartirChecked"));
}

void ActivityBar::setGroupGap(float v) {
    // A negative group gap is stored as 0.
    m_settings.GroupGap = v < 0 ? 0 : v;
    RelayoutItems();
    announce(QStringLiteral("GroupGap"));
}

void ActivityBar::setGroupBreakAfterTag(const QString& v) {
    // Both group-break setters write the same field, normalised by trimming and upper-casing.
    m_settings.GroupBreakTag = vb::upper(vb::trim(v));
    RelayoutItems();
    announce(QStringLiteral("GroupBreakAfterTag"));
}

void ActivityBar::setGroupBreakTag(const QString& v) {
    m_settings.GroupBreakTag = vb::upper(vb::trim(v));
    RelayoutItems();
    announce(QStringLiteral("GroupBreakTag"));
}

void ActivityBar::setSoloTitulo(bool v) {
    m_settings.SoloTitulo = v;
    RelayoutItems();
    announce(QStringLiteral("SoloTitulo"));
}

void ActivityBar::setShowCaptions(bool v) {
    m_settings.ShowCaptions = v;
    RelayoutItems();
    announce(QStringLiteral("ShowCaptions"));
}

void ActivityBar::setMostrarTitulo(bool v) {
    m_settings.ShowCaptions = v;
    RelayoutItems();
    announce(QStringLiteral("MostrarTitulo"));
}

void ActivityBar::setConTitulo(const Variant& v) {
    m_settings.ShowCaptions = v.toBool();
    RelayoutItems();
    announce(QStringLiteral("ConTitulo"));
}

void ActivityBar::setHorizontal(bool v) {
    m_settings.Horizontal = v;
    // Choosing an orientation explicitly switches off automatic orientation.
    m_settings.AutoOrientacion = false;
    RelayoutItems();
    announce(QStringLiteral("Horizontal"));
}

void ActivityBar::setModoHorizontal(bool v) {
    m_settings.Horizontal = v;
    m_settings.AutoOrientacion = false;
    RelayoutItems();
    announce(QStringLiteral("ModoHorizontal"));
}

void ActivityBar::setAutoOrientacion(bool v) {
    m_settings.AutoOrientacion = v;
    RelayoutItems();
    announce(QStringLiteral("AutoOrientacion"));
}

void ActivityBar::setEnabled(const Variant& v) {
    m_settings.Enabled = v.toBool();
    if (!m_settings.Enabled)
        mHoverIndex = -1;
    RelayoutItems();
    announce(QStringLiteral("Enabled"));
}

void ActivityBar::setItemHeight(float v) {
    // Item height has a floor of 480. For example, 300 is stored as 480.
    m_settings.ItemHeight = v < 480 ? 480 : v;
    RelayoutItems();
    announce(QStringLiteral("ItemHeight"));
}

void ActivityBar::setItemGap(float v) {
    // Gap has a floor of -300, the same floor used when reading it back.
    m_settings.ItemGap = v < -300 ? -300 : v;
    RelayoutItems();
    announce(QStringLiteral("ItemGap"));
}

void ActivityBar::setTopOffset(float v) {
    m_settings.TopOffset = v;
    RelayoutItems();
    announce(QStringLiteral("TopOffset"));
}

void ActivityBar::setTopBotones(float v) {
    // setTopOffset already announces TopOffset, so both names are announced.
    setTopOffset(v);
    announce(QStringLiteral("TopBotones"));
}

void ActivityBar::setButtonGap(float v) {
    m_settings.ItemGap = v < -300 ? -300 : v;
    RelayoutItems();
    announce(QStringLiteral("ButtonGap"));
}

void ActivityBar::setSeparacionBotones(float v) {
    // This announces ButtonGap through setButtonGap and then SeparacionBotones.
    setButtonGap(v);
    announce(QStringLiteral("SeparacionBotones"));
}

void ActivityBar::setIconSize(float v) {
    // A zero or negative size is ignored, with no layout and no announcement.
    if (v <= 0)
        return;
    const int16_t pixels = TwipsAPixeles(v);
    m_settings.IconSize = v;
    // A positive twips size too small to give a whole pixel still gets the 42-pixel default.
    m_settings.IconPx = pixels <= 0 ? int16_t(42) : pixels;
    RelayoutItems();
    announce(QStringLiteral("IconSize"));
}

// This only sets the fields. Callers do the layout and announcing.
void ActivityBar::setIconPixels(int pixels) {
    const int16_t px = pixels <= 0 ? int16_t(42) : vb::cInt(pixels);
    m_settings.IconPx = px;
    // Twips are derived from the pixels, so IconSize always follows IconPx.
    m_settings.IconSize = PixelesATwips(px);
}

void ActivityBar::setIconPx(int v) {
    setIconPixels(v);
    RelayoutItems();
    announce(QStringLiteral("IconPx"));
}

void ActivityBar::setTamanoIcono(int v) {
    // This announces IconPx through setIconPx and then TamanoIcono.
    setIconPx(v);
    announce(QStringLiteral("TamanoIcono"));
}

void ActivityBar::setImageFolder(const QString& v) {
    m_settings.ImageFolder = baricons::AgregarBarraFinal(v);
    // A new folder changes which images load, so icons are refreshed rather than the layout.
    RefreshIcons();
    announce(QStringLiteral("ImageFolder"));
}

void ActivityBar::setDebugMode(bool v) {
    m_settings.DebugMode = v;
    announce(QStringLiteral("DebugMode"));
}

void ActivityBar::setContextUserName(const QString& v) {
    m_settings.ContextUserName = vb::trim(v);
    // The colour style depends on the user and database, so changing either one reapplies it.
    applyStyleOfContext();
    announce(QStringLiteral("ContextUserName"));
}

void ActivityBar::setContextDbName(const QString& v) {
    m_settings.ContextDbName = vb::trim(v);
    applyStyleOfContext();
    announce(QStringLiteral("ContextDbName"));
}

void ActivityBar::setEstiloVSCode(bool v) {
    m_settings.EstiloVSCode = v;
    // Switching it off only clears the flag. The sizes and colours that the VSCode look set stay
    // as they are.
    if (v)
        AplicarEstiloVSCode(m_settings.ShowCaptions, m_settings.IconPx);
    RelayoutItems();
    announce(QStringLiteral("EstiloVSCode"));
}

void ActivityBar::setEstilo(int v) {
    // Out-of-range styles become style 2.
    ApplyColorStyle(barcolors::NormalizarEstilo(v));
    announce(QStringLiteral("Estilo"));
}

// The value passed in is ignored. The style always comes from the user context.
void ActivityBar::setTheme(int) {
    applyStyleOfContext();
    announce(QStringLiteral("Theme"));
}

void ActivityBar::setNormalBackColor(BarColor v) {
    m_settings.NormalBackColor = v;
    // Only the normal back colour triggers backColorChanged.
    backColorChanged();
    RelayoutItems();
    announce(QStringLiteral("NormalBackColor"));
}

void ActivityBar::setActiveBackColor(BarColor v) {
    m_settings.ActiveBackColor = v;
    RelayoutItems();
    announce(QStringLiteral("ActiveBackColor"));
}

void ActivityBar::setActiveBarColor(BarColor v) {
    m_settings.ActiveBarColor = v;
    RelayoutItems();
    announce(QStringLiteral("ActiveBarColor"));
}

void ActivityBar::ActualizarBotones() {
    // Each step runs whatever the one before it did.
    try {
        // Failures are swallowed, so a font error cannot stop the icons or layout from updating.
        ApplyFontFromIni();
    } catch (...) {
    }
    try {
        RefreshIcons();
    } catch (...) {
    }
    try {
        RelayoutItems();
    } catch (...) {
    }
}

// ---- the standard buttons

void ActivityBar::AsegurarItems() {
    // Default items load only into an empty bar, so items already present are never replaced.
    if (mItemCount == 0)
        LoadDefaultItems();
}

Variant ActivityBar::BotonEnabledGet(const QString& key) {
    AsegurarItems();
    return Variant(ItemEnabled(key));
}

// name is the property announced, since several host properties map onto one key.
void ActivityBar::BotonEnabledLet(const QString& key, const Variant& value, const QString& name) {
    AsegurarItems();
    SetItemEnabled(key, value.toBool());
    announce(name);
}

Variant ActivityBar::BotonVisibleGet(const QString& key) {
    AsegurarItems();
    return Variant(ItemVisible(key));
}

void ActivityBar::BotonVisibleLet(const QString& key, const Variant& value, const QString& name) {
    AsegurarItems();
    SetItemVisible(key, value.toBool());
    announce(name);
}

// ---- a new bar

void ActivityBar::UserControl_InitProperties() {
    // The item store is sized before any item is loaded.
    EnsureCapacity(18);
    m_settings.ItemHeight = 520;
    m_settings.ItemGap = 0;
    m_settings.TopOffset = 10;
    m_settings.GroupGap = 0;
    m_settings.GroupBreakTag.clear();
    m_settings.IconPx = 42;
    m_settings.IconSize = PixelesATwips(42);
    m_settings.ShowCaptions = true;
    m_settings.SoloTitulo = false;
    m_settings.Horizontal = false;
    m_settings.AutoOrientacion = true;
    mActiveIndex = -1;
    mHoverIndex = -1;
    // The starting colours come from the user and database context rather than a fixed style.
    ApplyColorStyle(barcolors::NormalizarEstilo(ObtenerEstiloUsuario()));
    m_settings.ImageFolder.clear();
    m_settings.DebugMode = false;
    m_settings.EstiloVSCode = false;
    m_settings.Enabled = true;
    m_settings.ImpresoraCheckable = true;
    m_settings.ImpresoraChecked = false;
    m_settings.CompartirCheckable = false;
    m_settings.CompartirChecked = false;
    // Items load last, after every setting they depend on is in place.
    LoadDefaultItems();
}
