#pragma once

#include "BarColors.h"
#include "BarLayout.h"
#include "BarState.h"
#include "PropertyBag.h"
#include "platform/util/Variant.h"

#include <QString>
#include <cstdint>
#include <vector>

// The bar's 24 standard buttons, each with an "Enabled" and a "Visible" property: stem and item key.
#define UTILNET_BUTTONS(X)                                                                                             \
    X(Nuevo, "NUEVO")                                                                                                  \
    X(Borrar, "BORRAR")                                                                                                \
    X(Reporte, "REPORTE")                                                                                              \
    X(Consulta, "CONSULTAR")                                                                                           \
    X(consultar, "CONSULTAR")                                                                                          \
    X(Planilla, "PLANILLA")                                                                                            \
    X(Cancelar, "CANCELAR")                                                                                            \
    X(Grabar, "GRABAR")                                                                                                \
    X(Cerrar, "CERRAR")                                                                                                \
    X(Cliente, "CLIENTE")                                                                                              \
    X(Pedido, "PEDIDO")                                                                                                \
    X(Remito, "REMITO")                                                                                                \
    X(Cajero, "CAJERO")                                                                                                \
    X(Caja, "CAJA")                                                                                                    \
    X(UnidadNegocio, "UNIDADNEGOCIO")                                                                                  \
    X(Importar, "IMPORTAR")                                                                                            \
    X(ProcesarIA, "PROCESARIA")                                                                                        \
    X(Pantalla, "PANTALLA")                                                                                            \
    X(Impresora, "IMPRESORA")                                                                                          \
    X(Compartir, "COMPARTIR")                                                                                          \
    X(Ajustes, "AJUSTES")                                                                                              \
    X(Cambiar, "CAMBIAR")                                                                                              \
    X(Change, "CHANGE")                                                                                                \
    X(Caus, "CAUS")

// Each per-button property is one line over the four common bodies.
#define UTILNET_BUTTON_PROPERTIES(Stem, Key)                                                                           \
    Variant Stem##Enabled() {                                                                                          \
        return BotonEnabledGet(QStringLiteral(Key));                                                                   \
    }                                                                                                                  \
    void set##Stem##Enabled(const Variant& v) {                                                                        \
        BotonEnabledLet(QStringLiteral(Key), v, QStringLiteral(#Stem "Enabled"));                                      \
    }                                                                                                                  \
    Variant Stem##Visible() {                                                                                          \
        return BotonVisibleGet(QStringLiteral(Key));                                                                   \
    }                                                                                                                  \
    void set##Stem##Visible(const Variant& v) {                                                                        \
        BotonVisibleLet(QStringLiteral(Key), v, QStringLiteral(#Stem "Visible"));                                      \
    }

/// The activity bar's behaviour without its widgets: a column or row of command items with keys,
/// captions, icons, badges, attention marks and checks; its settings, colour styles and stored
/// form. The widget (UtilNet) derives from it and draws what it decides; a hook it does not
/// override does nothing, so this class runs on its own too.
///
/// Errors: operations on a key no item has do nothing (getters answer false). Positions, counts and
/// the update lock are 16-bit values: going past 32767 raises RuntimeError 6 (overflow) and
/// changes nothing. A value that cannot be turned into a Boolean, number or text raises
/// RuntimeError 13. Exceptions from the host's handlers of `click` and `CheckClick` are caught,
/// logged to the error log and never break a click half-way. Not copyable.
class ActivityBar {
public:
    ActivityBar();
    virtual ~ActivityBar();
    ActivityBar(const ActivityBar&) = delete;
    ActivityBar& operator=(const ActivityBar&) = delete;

    // ---- items
    /// Colour style 1 to 5 (any other number: 2); stores it and repaints. Announces nothing.
    void ApplyColorStyle(int nStyle);
    /// The dark style: vertical, 42-pixel icons, item height 520 (600 without captions), no gap.
    /// TamIconoPx is accepted and not used.
    void AplicarEstiloVSCode(bool MostrarTitulos, int TamIconoPx);
    /// The 19 built-in items; only the seven standard keys visible.
    void LoadDefaultItems();
    /// The five report items (PANTALLA, IMPRESORA, CONSULTAR, COMPARTIR, CERRAR), all visible.
    void LoadDefaultItemsReportes();
    /// Empties the bar; capacity and item controls stay.
    void ClearItems();
    /// Adds the item, or updates the one with that key in place (shown again, enabled state kept).
    /// False when the key is empty.
    bool AddItem(const QString& BTag, const QString& BCaption, const QString& BToolTip = QString(),
                 bool bCheckable = false);
    /// Accepted and ignored: icons come from the image folder. Always false.
    bool SetItemIcon(const QString& BTag, const QString& zFile);
    /// The badge count; negative counts are stored as 0.
    void SetItemBadge(const QString& BTag, int32_t nCount);
    /// Shows or hides the attention mark; nColor -1 keeps the current colour.
    void SetItemAttention(const QString& BTag, bool bAttention, BarColor nColor = -1);
    bool ItemAttention(const QString& BTag) const;
    void SetItemAviso(const QString& BTag, bool bAviso, BarColor nColor = -1);
    bool ItemAviso(const QString& BTag) const;
    void SetItemVisible(const QString& BTag, bool bVisible);
    bool ItemVisible(const QString& BTag) const;
    void SetItemEnabled(const QString& BTag, bool bEnabled);
    bool ItemEnabled(const QString& BTag) const;
    /// Makes a visible, enabled item the active one (no event).
    void SetActive(const QString& BTag);
    /// The keyboard shortcuts (key codes: 27 Esc, 113 F2, 114 F3, 115 F4, 116 F5, 117 F6, 121 F10):
    /// raise `click` for a usable item of that key. Nothing while the bar is disabled.
    void KeyAnalisis(int KeyCode);
    void LoadVSCodeSample();
    /// Sets the image folder and reloads every icon.
    void LoadIconsFromFolder(const QString& zFolder);
    /// Looks the PNG names of every item up again in the image folder and reloads the icons.
    void RefreshIcons();
    /// Making an item not checkable also clears its check.
    void SetItemCheckable(const QString& BTag, bool bCheckable);
    bool ItemCheckable(const QString& BTag) const;
    /// Only for a checkable item; raises no event.
    void SetItemChecked(const QString& BTag, bool bChecked);
    bool ItemChecked(const QString& BTag) const;

    /// Per-button properties: `NuevoEnabled`, `NuevoVisible` ... `CausVisible`. Reading or setting
    /// one on an empty bar first loads the built-in items; a setter announces its name even when the
    /// bar holds no item of that key.
    UTILNET_BUTTONS(UTILNET_BUTTON_PROPERTIES)

    // ---- properties (every setter announces its own name through announce())
    bool ImpresoraCheckable() const { return m_settings.ImpresoraCheckable; }
    void setImpresoraCheckable(bool v);
    bool ImpresoraChecked() const { return m_settings.ImpresoraChecked; }
    void setImpresoraChecked(bool v); ///< ignored while not checkable
    bool CompartirCheckable() const { return m_settings.CompartirCheckable; }
    void setCompartirCheckable(bool v);
    bool CompartirChecked() const { return m_settings.CompartirChecked; }
    void setCompartirChecked(bool v); ///< ignored while not checkable
    float GroupGap() const { return m_settings.GroupGap; }
    void setGroupGap(float v); ///< at least 0
    QString GroupBreakAfterTag() const { return m_settings.GroupBreakTag; }
    void setGroupBreakAfterTag(const QString& v);
    QString GroupBreakTag() const { return m_settings.GroupBreakTag; }
    void setGroupBreakTag(const QString& v);
    bool SoloTitulo() const { return m_settings.SoloTitulo; }
    void setSoloTitulo(bool v);
    bool ShowCaptions() const { return m_settings.ShowCaptions; }
    void setShowCaptions(bool v);
    bool MostrarTitulo() const { return m_settings.ShowCaptions; }
    void setMostrarTitulo(bool v);
    Variant ConTitulo() const { return Variant(m_settings.ShowCaptions); }
    void setConTitulo(const Variant& v);
    bool Horizontal() const { return m_settings.Horizontal; }
    void setHorizontal(bool v); ///< also turns automatic orientation off
    bool ModoHorizontal() const { return m_settings.Horizontal; }
    void setModoHorizontal(bool v);
    bool AutoOrientacion() const { return m_settings.AutoOrientacion; }
    void setAutoOrientacion(bool v);
    /// The bar's own switch: a disabled bar shows every item as not usable and ignores clicks.
    Variant Enabled() const { return Variant(m_settings.Enabled); }
    void setEnabled(const Variant& v);
    float ItemHeight() const { return m_settings.ItemHeight; }
    void setItemHeight(float v); ///< at least 480
    float ItemGap() const { return m_settings.ItemGap; }
    void setItemGap(float v); ///< at least -300
    float TopOffset() const { return m_settings.TopOffset; }
    void setTopOffset(float v);
    float TopBotones() const { return m_settings.TopOffset; }
    void setTopBotones(float v);
    float ButtonGap() const { return m_settings.ItemGap; }
    void setButtonGap(float v);
    float SeparacionBotones() const { return m_settings.ItemGap; }
    void setSeparacionBotones(float v);
    float IconSize() const { return m_settings.IconSize; }
    void setIconSize(float v); ///< twips; 0 or less is ignored
    int16_t IconPx() const { return m_settings.IconPx; }
    void setIconPx(int v); ///< 0 or less becomes 42
    int16_t TamanoIcono() const { return m_settings.IconPx; }
    void setTamanoIcono(int v);
    QString ImageFolder() const { return m_settings.ImageFolder; }
    void setImageFolder(const QString& v); ///< trimmed, "/" appended; reloads the icons
    bool DebugMode() const { return m_settings.DebugMode; }
    void setDebugMode(bool v); ///< kept and stored; nothing else reads it
    QString ContextUserName() const { return m_settings.ContextUserName; }
    void setContextUserName(const QString& v); ///< applies that user's style at once
    QString ContextDbName() const { return m_settings.ContextDbName; }
    void setContextDbName(const QString& v);
    bool EstiloVSCode() const { return m_settings.EstiloVSCode; }
    void setEstiloVSCode(bool v); ///< True applies the dark style; False leaves the colours as they are
    int16_t Estilo() const { return m_settings.Estilo; }
    void setEstilo(int v); ///< outside 1 to 5: 2
    int16_t Theme() const { return m_settings.Estilo; }
    /// The value given is not used: the bar applies the style found for its user and database.
    /// A host that wants a given style sets Estilo or calls ApplyColorStyle.
    void setTheme(int v);
    BarColor NormalBackColor() const { return m_settings.NormalBackColor; }
    void setNormalBackColor(BarColor v);
    BarColor ActiveBackColor() const { return m_settings.ActiveBackColor; }
    void setActiveBackColor(BarColor v);
    BarColor ActiveBarColor() const { return m_settings.ActiveBarColor; }
    void setActiveBarColor(BarColor v);
    /// Re-reads the caption font, reloads the icons and lays the bar out; never raises.
    void ActualizarBotones();

    // ---- life of a bar on a host form
    /// The values of a newly placed bar, with the built-in items.
    void UserControl_InitProperties();
    /// Writes the settings and the Enabled/Visible state of the standard buttons into the bag.
    void UserControl_WriteProperties(PropertyBag& bag) const;
    /// Reads them back (in place of UserControl_InitProperties). The layout runs once, at the end.
    /// A stored value of the wrong type raises RuntimeError 13; the bar is laid out all the same.
    void UserControl_ReadProperties(const PropertyBag& bag);
    /// Defers layout passes until the matching EndUpdate; nests.
    void BeginUpdate();
    void EndUpdate();

    // ---- what the widget and its host may read
    const BarSettings& settings() const { return m_settings; }
    int itemCount() const { return static_cast<int>(mItemCount); }
    int capacity() const { return static_cast<int>(mCapacity); }
    int activeIndex() const { return mActiveIndex; }
    int hoverIndex() const { return mHoverIndex; }
    int updateLock() const { return mUpdateLock; }
    /// The slot at a position 0 to capacity.
    const BarItem& item(int position) const { return m_items.at(static_cast<size_t>(position)); }
    QString captionFontName() const { return m_captionFontName; }

    int BuscarIndicePorTag(const QString& key) const;
    bool ItemUsable(const QString& key) const;
    bool ItemCheckablePorIndice(int index) const;
    bool ItemCheckedPorIndice(int index) const;
    int ContarItemsVisibles() const;
    /// The item shows a PNG or has a built-in icon for its key.
    bool ItemTieneIcono(int index) const;
    static bool IsStandardKey(const QString& key);
    /// The built-in icon 0 to 18 of a key, or -1.
    static int DefaultIconIndex(const QString& key);
    /// Pixels to twips and back at the screen's twips per pixel (horizontal and vertical alike). Twips
    /// to pixels rounds halves to even and raises RuntimeError 6 past 16 bits.
    static float PixelesATwips(int pixels);
    static int16_t TwipsAPixeles(float twips);
    /// Every tile's width, and its height when the item height gives none. They belong to the bar,
    /// not to a tile, so no layout changes them for the tiles after it.
    static constexpr float TileWidth = 840;
    static constexpr float TileHeight = 720;

    BarColor ColorNormalEstilo() const;
    BarColor ColorActivoEstilo() const;
    BarColor ColorFondoNormal() const;
    BarColor ColorFondoActivo() const;
    BarColor ColorFondoHover() const;
    int16_t ObtenerEstiloUsuario() const;

    /// The PNG for the item's state: the disabled file when not usable, the "over" file when
    /// usable and pointed at or active, else the normal file.
    QString RutaIconoSegunEstado(int position) const;
    /// How the item is painted now.
    ItemLook PaintLook(int index) const;
    /// What the layout needs of the item at a position.
    LayoutItem layoutItem(int position) const;
    LayoutSettings layoutSettings() const;
    /// The caption font of an item: the bar's font, its size (2 larger for an item without icon).
    CaptionFont captionFont(int index) const;
    /// What a badge shows for a count: the number up to 99, "99+" beyond, nothing below 1.
    static QString badgeText(int32_t count);
    /// The font a badge shows `count` in: a size smaller for "99+".
    static CaptionFont badgeFont(int32_t count);

protected:
    // ---- the widget's side: each is called at the point named and does nothing here
    /// Make sure the item controls 0 to upper exist (the bar's slots grew).
    virtual void createItemControls(int upper) {}
    /// One full layout pass (the update lock is already checked).
    virtual void layoutPass() {}
    /// Place one item's caption, badge and icon surface and draw its check and mark.
    virtual void placeItem(int index) {}
    /// Paint and place one visible item.
    virtual void repaintItem(int index) {}
    /// The tile of a position shows the built-in icon 0 to 18.
    virtual void showBuiltinIcon(int position, int iconIndex) {}
    virtual void clearTilePicture(int position) {}
    virtual void clearIconPicture(int position) {}
    /// Draw the item's PNG for its state; false when nothing could be drawn.
    virtual bool drawItemIcon(int position) { return true; }
    /// The bar's own background takes ColorFondoNormal.
    virtual void backColorChanged() {}
    /// The caption labels take captionFontName().
    virtual void captionFontChanged() {}
    /// The folder of the executable that holds the bar, ending in "/".
    virtual QString moduleFolder() const;
    /// The events and the change announcement the host receives.
    virtual void raiseClick(const QString& key) {}
    virtual void raiseCheckClick(const QString& caption, bool checked) {}
    virtual void announce(const QString& name) {}

    // ---- internal operations, for the widget
    /// The bar's first set-up: 19 slots and their controls, the built-in icons, the caption font, a layout.
    void UserControl_Initialize();
    void UserControl_Resize() { RelayoutItems(); }
    /// Losing the focus clears the active and the pointed item.
    void UserControl_LostFocus();
    void RelayoutItems();
    void RepintarItem(int index);
    void PlaceItemControls(int index);
    /// The pointer is over an item (-1: over none).
    void MarcarItemHover(int index);
    /// A click on an item: toggles its check (CheckClick), makes it active, then raises click.
    void EjecutarClickItem(int index);
    void EnsureCapacity(int n);
    void ResetItemSlot(int position);
    void FijarCheckedPorIndice(int index, bool value);
    void ApplyFontFromIni();
    void CargarIconoItem(int position);
    void AsignarIconoBase(int position);
    void AsignarIconoPorClave(int position, const QString& key);
    QString ResolverCarpetaImagenes() const;
    QString CarpetaModulo() const { return moduleFolder(); }
    /// The caption font size and alignment every caption uses, taken from the first caption label.
    void takeCaptionFormat(float size, int16_t alignment);

private:
    BarItem& slot(int position) { return m_items.at(static_cast<size_t>(position)); }
    void AddDefaultItem(const QString& key, const QString& caption, const QString& toolTip);
    void AsegurarItems();
    Variant BotonEnabledGet(const QString& key);
    void BotonEnabledLet(const QString& key, const Variant& value, const QString& name);
    Variant BotonVisibleGet(const QString& key);
    void BotonVisibleLet(const QString& key, const Variant& value, const QString& name);
    void GrabarEstadosBotones(PropertyBag& bag) const;
    void LeerEstadosBotones(const PropertyBag& bag);
    void readStoredProperties(const PropertyBag& bag);
    void fireClick(const QString& key);
    void fireCheckClick(const QString& caption, bool checked);
    void applyStyleOfContext();
    void setIconPixels(int pixels);

    std::vector<BarItem> m_items; // positions 0 to mCapacity
    int16_t mItemCount = 0;
    int16_t mCapacity = 0;
    int16_t mActiveIndex = -1;
    int16_t mHoverIndex = -1;
    int16_t mUpdateLock = 0;
    bool mRelayoutPending = false;
    float mCaptionFontSize = 0;
    int16_t mCaptionAlignment = 0;
    QString m_captionFontName = QStringLiteral("Segoe UI");
    BarSettings m_settings;
};
