/*
 * Keeps the bar's items in a vector of slots indexed 0 to mCapacity inclusive; the first
 * mItemCount slots are the live items, and items are looked up by tag, compared upper-case.
 * Capacity starts at a bound of at least 18 and grows to twice plus one, and going past 32767
 * throws Overflow; item controls are created for each new bound. Changes that move items go
 * through RelayoutItems, which BeginUpdate and EndUpdate can gather into one layout pass. Changes
 * to a single item only repaint or place that item. IMPRESORA and COMPARTIR keep their checkable
 * and checked flags in the bar's settings instead of in their slot.
 */
#include "ActivityBar.h"

#include "BarIcons.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/TextRules.h"
#include "platform/util/Twips.h"

#include <QCoreApplication>
#include <cmath>

namespace {

// This is the largest int16_t value; counts and bounds stored in int16_t fields are checked
// against it before they grow.
constexpr int MaxInt16 = 32767;
constexpr int FirstBound = 18; // 19 slots: one per built-in icon

[[noreturn]] void overflow() {
    throw RuntimeError(errnum::Overflow, QStringLiteral("Overflow"));
}

struct ItemRow {
    const char* key;
    const char* caption;
    const char* toolTip;
};

// Position = built-in icon index.
constexpr ItemRow DefaultItems[] = {
    {"NUEVO", "Nuevo", "Crear nuevo"},
    {"BORRAR", "Borrar", "Borrar actual"},
    {"REPORTE", "Reporte", "Abrir reportes / impresiones"},
    {"CONSULTAR", "Consultar", "Consultar"},
    {"PLANILLA", "Planilla", "Abrir planilla"},
    {"CANCELAR", "Cancelar", "Cancelar edicion en curso"},
    {"GRABAR", "Grabar", "Grabar cambios"},
    {"CERRAR", "Cerrar", "Cerrar formulario"},
    {"CLIENTE", "Cliente", "Seleccionar cliente"},
    {"PEDIDO", "Pedido", "Facturar desde pedido"},
    {"REMITO", "Remito", "Facturar desde remito"},
    {"CAJERO", "Caja", "Opciones de caja"},
    {"UNIDADNEGOCIO", "Unidad de Negocio", "Unidad de negocio"},
    {"IMPORTAR", "Importar", "Importar datos"},
    {"PROCESARIA", "Procesar con I.A.", "Procesar con inteligencia artificial"},
    {"PANTALLA", "Pantalla", "Enviar a pantalla"},
    {"IMPRESORA", "Impresora", "Imprimir"},
    {"COMPARTIR", "Compartir", "Compartir"},
    {"AJUSTES", "Ajustes", "Ajustes"},
};

struct ReportRow {
    const char* key;
    const char* caption;
    const char* toolTip;
    int icon;
};

// Each report row names the built-in icon it shows, matching the DefaultItems positions: 15
// PANTALLA, 16 IMPRESORA, 3 CONSULTAR, 17 COMPARTIR, 7 CERRAR.
constexpr ReportRow ReportItems[] = {
    {"PANTALLA", "Pantalla", "Enviar a pantalla", 15}, {"IMPRESORA", "Impresora", "Imprimir", 16},
    {"CONSULTAR", "Consultar", "Consultar", 3},        {"COMPARTIR", "Compartir", "Compartir", 17},
    {"CERRAR", "Cerrar", "Cerrar formulario", 7},
};

// These rows go through AddItem, so they take their icons by key and from the picture folder like
// any added item.
constexpr ItemRow SampleItems[] = {
    {"FILES", "Files", "Explorador"}, {"SEARCH", "Search", "Busqueda"}, {"GIT", "Source", "Control de codigo"},
    {"RUN", "Run", "Run y debug"},    {"EXT", "Ext", "Extensiones"},    {"AI", "AI", "Asistente"},
};

QString text(const char* s) {
    return QString::fromUtf8(s);
}

// Matching upper-cases the tag but does not trim it, unlike the key lookups.
bool isImpresora(const QString& tag) {
    return vb::upper(tag) == u"IMPRESORA";
}

bool isCompartir(const QString& tag) {
    return vb::upper(tag) == u"COMPARTIR";
}

} // namespace

ActivityBar::ActivityBar() = default;

ActivityBar::~ActivityBar() = default;

// Returns empty when no application object exists; otherwise it returns the executable's folder
// ending in '/', so a file name can be appended directly.
QString ActivityBar::moduleFolder() const {
    if (!QCoreApplication::instance())
        return QString();
    QString dir = QCoreApplication::applicationDirPath();
    if (!dir.isEmpty() && !dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

// ---- keys

bool ActivityBar::IsStandardKey(const QString& key) {
    // Only these keys start visible in the default set; PLANILLA, CLIENTE and the other defaults
    // are loaded hidden.
    static const QStringList standard{
        QStringLiteral("NUEVO"),    QStringLiteral("BORRAR"), QStringLiteral("REPORTE"), QStringLiteral("CONSULTAR"),
        QStringLiteral("CANCELAR"), QStringLiteral("GRABAR"), QStringLiteral("CERRAR")};
    return standard.contains(vb::upper(vb::trim(key)));
}

// A key's position in DefaultItems is its icon index, and other spellings map onto the same icons.
// For example, " Procesar con I.A." is trimmed and upper-cased to "PROCESAR CON I.A." and gives
// 14. Unknown keys give -1.
int ActivityBar::DefaultIconIndex(const QString& key) {
    const QString k = vb::upper(vb::trim(key));
    for (int i = 0; i < static_cast<int>(std::size(DefaultItems)); ++i) {
        if (k == text(DefaultItems[i].key))
            return i;
    }
    if (k == u"CAJA")
        return 11;
    if (k == u"UNIDAD DE NEGOCIO" || k == u"CAMBIAR" || k == u"CHANGE")
        return 12;
    if (k == u"PROCESAR IA" || k == u"PROCESAR CON IA" || k == u"PROCESAR CON I.A.")
        return 14;
    return -1;
}

// The key is trimmed and upper-cased, and each stored tag is upper-cased but not trimmed. Only
// live items are searched, the first match wins, and an empty key never matches.
int ActivityBar::BuscarIndicePorTag(const QString& key) const {
    const QString k = vb::upper(vb::trim(key));
    if (k.isEmpty())
        return -1;
    for (int i = 0; i < mItemCount; ++i) {
        if (vb::upper(m_items[static_cast<size_t>(i)].mTag) == k)
            return i;
    }
    return -1;
}

// An item is usable when it is present, visible and enabled; KeyAnalisis uses this to decide
// whether a shortcut fires.
bool ActivityBar::ItemUsable(const QString& key) const {
    const int i = BuscarIndicePorTag(key);
    return i >= 0 && item(i).mVisible && item(i).mEnabled;
}

float ActivityBar::PixelesATwips(int pixels) {
    return static_cast<float>(pixels) * TwipsPerPixel;
}

int16_t ActivityBar::TwipsAPixeles(float twips) {
    // A non-positive ratio gives 0 instead of dividing; otherwise the quotient is rounded through
    // vb::cInt.
    if (TwipsPerPixel <= 0)
        return 0;
    return vb::cInt(static_cast<double>(twips) / TwipsPerPixel);
}

// ---- slots and capacity

void ActivityBar::ResetItemSlot(int position) {
    slot(position) = BarItem();
}

// `n` is the highest index that must exist, since the bound is inclusive and m_items holds bound +
// 1 slots. A negative n does nothing.
void ActivityBar::EnsureCapacity(int n) {
    if (n < 0)
        return;
    // On the first call this allocates at least 19 reset slots and builds controls for all of
    // them.
    if (mCapacity <= 0) {
        const int bound = std::max(n, FirstBound);
        if (bound > MaxInt16)
            overflow();
        m_items.assign(static_cast<size_t>(bound) + 1, BarItem());
        mCapacity = static_cast<int16_t>(bound);
        createItemControls(bound);
        return;
    }
    if (n <= mCapacity)
        return;
    // The bound goes to twice plus one until it reaches n. For example, a capacity of 18 with n =
    // 19 becomes 37, and with n = 40 it becomes 37 and then 75.
    int bound = mCapacity;
    while (bound < n) {
        bound = bound * 2 + 1;
        if (bound > MaxInt16)
            overflow();
    }
    // The new slots come in their reset state; the live ones keep their contents.
    m_items.resize(static_cast<size_t>(bound) + 1);
    mCapacity = static_cast<int16_t>(bound);
    createItemControls(bound);
}

void ActivityBar::BeginUpdate() {
    // This is a nesting depth: each BeginUpdate needs a matching EndUpdate before the deferred
    // layout runs.
    if (mUpdateLock >= MaxInt16)
        overflow();
    ++mUpdateLock;
}

void ActivityBar::EndUpdate() {
    if (mUpdateLock > 0)
        --mUpdateLock;
    // Only the outermost EndUpdate runs the single layout that the locked calls asked for. An
    // extra EndUpdate does not take the depth below zero.
    if (mUpdateLock == 0 && mRelayoutPending) {
        mRelayoutPending = false;
        RelayoutItems();
    }
}

void ActivityBar::RelayoutItems() {
    if (mUpdateLock >= 1) {
        mRelayoutPending = true;
        return;
    }
    layoutPass();
}

void ActivityBar::RepintarItem(int index) {
    // Hidden items and indexes outside the live items are ignored.
    if (index < 0 || index >= mItemCount || !item(index).mVisible)
        return;
    repaintItem(index);
}

void ActivityBar::PlaceItemControls(int index) {
    // This is bounded by the capacity rather than the item count, so a slot past the live items
    // can still be placed.
    if (index < 0 || index > mCapacity)
        return;
    placeItem(index);
}

int ActivityBar::ContarItemsVisibles() const {
    int n = 0;
    for (int i = 0; i < mItemCount; ++i)
        n += item(i).mVisible ? 1 : 0;
    return n;
}

bool ActivityBar::ItemTieneIcono(int index) const {
    if (index < 0 || index >= mItemCount)
        return false;
    // An item counts as having an icon when it loaded a PNG or its tag names a built-in icon.
    return item(index).mHasPng || DefaultIconIndex(item(index).mTag) >= 0;
}

// ---- checks: IMPRESORA and COMPARTIR keep theirs in the bar

bool ActivityBar::ItemCheckablePorIndice(int index) const {
    if (index < 0 || index >= mItemCount)
        return false;
    const BarItem& it = item(index);
    // These flags live in m_settings, so they outlive the slot resets done by the item-set
    // loaders.
    if (isImpresora(it.mTag))
        return m_settings.ImpresoraCheckable;
    if (isCompartir(it.mTag))
        return m_settings.CompartirCheckable;
    return it.mCheckable;
}

bool ActivityBar::ItemCheckedPorIndice(int index) const {
    if (index < 0 || index >= mItemCount)
        return false;
    const BarItem& it = item(index);
    if (isImpresora(it.mTag))
        return m_settings.ImpresoraChecked;
    if (isCompartir(it.mTag))
        return m_settings.CompartirChecked;
    return it.mChecked;
}

// The check is written without testing checkable; SetItemChecked tests that first.
void ActivityBar::FijarCheckedPorIndice(int index, bool value) {
    if (index < 0 || index >= mItemCount)
        return;
    BarItem& it = slot(index);
    if (isImpresora(it.mTag))
        m_settings.ImpresoraChecked = value;
    else if (isCompartir(it.mTag))
        m_settings.CompartirChecked = value;
    else
        it.mChecked = value;
}

void ActivityBar::SetItemCheckable(const QString& BTag, bool bCheckable) {
    const int i = BuscarIndicePorTag(BTag);
    if (i < 0)
        return;
    BarItem& it = slot(i);
    // Turning checkable off also clears the check, so the item does not stay checked while not
    // checkable.
    if (isImpresora(it.mTag)) {
        m_settings.ImpresoraCheckable = bCheckable;
        if (!bCheckable)
            m_settings.ImpresoraChecked = false;
    } else if (isCompartir(it.mTag)) {
        m_settings.CompartirCheckable = bCheckable;
        if (!bCheckable)
            m_settings.CompartirChecked = false;
    } else {
        it.mCheckable = bCheckable;
        if (!bCheckable)
            it.mChecked = false;
    }
    RepintarItem(i);
}

bool ActivityBar::ItemCheckable(const QString& BTag) const {
    return ItemCheckablePorIndice(BuscarIndicePorTag(BTag));
}

void ActivityBar::SetItemChecked(const QString& BTag, bool bChecked) {
    const int i = BuscarIndicePorTag(BTag);
    // An unknown tag gives -1, which this test rejects. Setting the check on an item that is not
    // checkable does nothing.
    if (!ItemCheckablePorIndice(i))
        return;
    FijarCheckedPorIndice(i, bChecked);
    RepintarItem(i);
}

bool ActivityBar::ItemChecked(const QString& BTag) const {
    return ItemCheckedPorIndice(BuscarIndicePorTag(BTag));
}

// ---- item sets

void ActivityBar::ClearItems() {
    // Every allocated slot is reset, not only the live ones. The vector-size bound means nothing
    // is touched before the first allocation.
    for (int i = 0; i <= mCapacity && i < static_cast<int>(m_items.size()); ++i)
        ResetItemSlot(i);
    mItemCount = 0;
    mActiveIndex = -1;
    mHoverIndex = -1;
    RelayoutItems();
}

void ActivityBar::AddDefaultItem(const QString& key, const QString& caption, const QString& toolTip) {
    // Going past MaxInt16 throws instead of letting the int16_t count wrap.
    if (mItemCount >= MaxInt16)
        overflow();
    // The index about to be used is passed, because the capacity bound is inclusive.
    EnsureCapacity(mItemCount);
    const int i = mItemCount++;
    BarItem& it = slot(i);
    it.mTag = key;
    it.mCaption = caption;
    it.mToolTip = toolTip;
    it.mVisible = IsStandardKey(key);
    it.mEnabled = true;
    it.mBadge = 0;
    // Each position shows its own built-in icon, whatever another item set left on its tile.
    AsignarIconoBase(i);
}

void ActivityBar::LoadDefaultItems() {
    ClearItems();
    for (const ItemRow& row : DefaultItems)
        AddDefaultItem(text(row.key), text(row.caption), text(row.toolTip));
    // Adding the default items lays nothing out, so the whole set is laid out once here.
    mActiveIndex = -1;
    RelayoutItems();
}

void ActivityBar::LoadDefaultItemsReportes() {
    // Unlike the other loaders this skips ClearItems: it resets every slot itself and fills the
    // first five from ReportItems, each with the icon its row names rather than the icon for its
    // position.
    EnsureCapacity(FirstBound);
    for (int i = 0; i <= mCapacity; ++i) {
        ResetItemSlot(i);
        if (i >= static_cast<int>(std::size(ReportItems)))
            continue;
        const ReportRow& row = ReportItems[i];
        BarItem& it = slot(i);
        it.mTag = text(row.key);
        it.mCaption = text(row.caption);
        it.mToolTip = text(row.toolTip);
        it.mVisible = true;
        it.mEnabled = true;
        it.mBadge = 0;
        showBuiltinIcon(i, row.icon);
    }
    // The live count becomes five, and the slots past it stay reset.
    mItemCount = static_cast<int16_t>(std::size(ReportItems));
    mActiveIndex = -1;
    mHoverIndex = -1;
    RelayoutItems();
}

void ActivityBar::LoadVSCodeSample() {
    ClearItems();
    for (const ItemRow& row : SampleItems)
        AddItem(text(row.key), text(row.caption), text(row.toolTip), false);
}

bool ActivityBar::AddItem(const QString& BTag, const QString& BCaption, const QString& BToolTip, bool bCheckable) {
    // The tag is trimmed before lookup and storage, and an empty tag adds nothing and returns
    // false. An existing tag updates that item in place, keeping its position and enabled state.
    const QString key = vb::trim(BTag);
    if (key.isEmpty())
        return false;
    int i = BuscarIndicePorTag(key);
    const bool isNew = i < 0;
    if (isNew) {
        if (mItemCount >= MaxInt16)
            overflow();
        EnsureCapacity(mItemCount);
        i = mItemCount++;
    }
    BarItem& it = slot(i);
    it.mTag = key;
    // The icon is assigned by key first. A picture folder then sets the PNG paths and loads them;
    // without a folder the paths are cleared and AsignarIconoBase runs for the slot.
    AsignarIconoPorClave(i, key);
    it.mCaption = BCaption;
    // A blank tooltip falls back to the caption.
    it.mToolTip = vb::trim(BToolTip).isEmpty() ? BCaption : BToolTip;
    it.mVisible = true;
    if (isNew)
        it.mEnabled = true;

    const QString folder = ResolverCarpetaImagenes();
    if (!folder.isEmpty()) {
        // The PNG files are looked up by the upper-cased tag, with "over" and "dis" variants.
        const QString k = vb::upper(key);
        it.mIconFile = baricons::ArchivoPngTag(folder, k);
        it.mIconOverFile = baricons::ArchivoPngEstado(folder, k, QStringLiteral("over"));
        it.mIconDisFile = baricons::ArchivoPngEstado(folder, k, QStringLiteral("dis"));
        CargarIconoItem(i);
    } else {
        it.mIconFile.clear();
        it.mIconOverFile.clear();
        it.mIconDisFile.clear();
        it.mHasPng = false;
        AsignarIconoBase(i);
    }
    RelayoutItems();
    // Checkable is set last, and for IMPRESORA and COMPARTIR this changes the bar's settings,
    // clearing their check when false.
    SetItemCheckable(key, bCheckable);
    return true;
}

// Always returns false; icons come only from AddItem's key and picture folder.
bool ActivityBar::SetItemIcon(const QString&, const QString&) {
    return false;
}

// ---- item state by key

void ActivityBar::SetItemBadge(const QString& BTag, int32_t nCount) {
    const int i = BuscarIndicePorTag(BTag);
    if (i < 0)
        return;
    // Negative counts are stored as 0.
    slot(i).mBadge = std::max(nCount, 0);
    PlaceItemControls(i);
}

void ActivityBar::SetItemAttention(const QString& BTag, bool bAttention, BarColor nColor) {
    const int i = BuscarIndicePorTag(BTag);
    if (i < 0)
        return;
    slot(i).mAttention = bAttention;
    // A colour of -1 keeps the item's current attention colour.
    if (nColor != -1)
        slot(i).mAttentionColor = nColor;
    PlaceItemControls(i);
}

bool ActivityBar::ItemAttention(const QString& BTag) const {
    const int i = BuscarIndicePorTag(BTag);
    return i >= 0 && item(i).mAttention;
}

void ActivityBar::SetItemAviso(const QString& BTag, bool bAviso, BarColor nColor) {
    // Aviso is the attention state under another name.
    SetItemAttention(BTag, bAviso, nColor);
}

bool ActivityBar::ItemAviso(const QString& BTag) const {
    return ItemAttention(BTag);
}

void ActivityBar::SetItemVisible(const QString& BTag, bool bVisible) {
    const int i = BuscarIndicePorTag(BTag);
    if (i < 0 || item(i).mVisible == bVisible)
        return;
    slot(i).mVisible = bVisible;
    // A hidden item cannot stay active; visibility moves items, hence a relayout rather than a
    // repaint.
    if (!bVisible && mActiveIndex == i)
        mActiveIndex = -1;
    RelayoutItems();
}

bool ActivityBar::ItemVisible(const QString& BTag) const {
    const int i = BuscarIndicePorTag(BTag);
    return i >= 0 && item(i).mVisible;
}

void ActivityBar::SetItemEnabled(const QString& BTag, bool bEnabled) {
    const int i = BuscarIndicePorTag(BTag);
    if (i < 0 || item(i).mEnabled == bEnabled)
        return;
    slot(i).mEnabled = bEnabled;
    // Disabling drops the item's active and hover state. Only this item is repainted, because the
    // layout does not change.
    if (!bEnabled) {
        if (mActiveIndex == i)
            mActiveIndex = -1;
        if (mHoverIndex == i)
            mHoverIndex = -1;
    }
    RepintarItem(i);
}

bool ActivityBar::ItemEnabled(const QString& BTag) const {
    const int i = BuscarIndicePorTag(BTag);
    return i >= 0 && item(i).mEnabled;
}

void ActivityBar::SetActive(const QString& BTag) {
    const int i = BuscarIndicePorTag(BTag);
    // Unknown, hidden or disabled tags leave the active item as it was.
    if (i < 0 || !item(i).mVisible || !item(i).mEnabled)
        return;
    mActiveIndex = static_cast<int16_t>(i);
    RelayoutItems();
}

void ActivityBar::KeyAnalisis(int KeyCode) {
    // A disabled bar answers no shortcut, as it answers no click.
    if (!m_settings.Enabled)
        return;
    QString key;
    // Each listed code maps to one standard key, and any other code is ignored.
    switch (KeyCode) {
    case 27:
        key = QStringLiteral("CANCELAR");
        break;
    case 113:
        key = QStringLiteral("GRABAR");
        break;
    case 114:
        key = QStringLiteral("NUEVO");
        break;
    case 115:
        key = QStringLiteral("REPORTE");
        break;
    case 116:
        key = QStringLiteral("CONSULTAR");
        break;
    case 117:
        key = QStringLiteral("PLANILLA");
        break;
    case 121:
        key = QStringLiteral("BORRAR");
        break;
    default:
        return;
    }
    // When the key from the first case is not usable, that code falls back to CERRAR if CERRAR is
    // usable. Any other key that is not usable does nothing.
    if (!ItemUsable(key)) {
        if (key != u"CANCELAR" || !ItemUsable(QStringLiteral("CERRAR")))
            return;
        key = QStringLiteral("CERRAR");
    }
    fireClick(key);
}

// ---- life cycle

void ActivityBar::UserControl_Initialize() {
    // Capacity, controls and font are set up before the first layout runs.
    EnsureCapacity(FirstBound);
    createItemControls(mCapacity);
    ApplyFontFromIni();
    RelayoutItems();
}

void ActivityBar::UserControl_LostFocus() {
    // Losing focus clears the active and hover items and lays the bar out again.
    mActiveIndex = -1;
    mHoverIndex = -1;
    RelayoutItems();
}

void ActivityBar::takeCaptionFormat(float size, int16_t alignment) {
    // Only unset values are filled: a size of 0 or less and an alignment of 0 count as unset, so
    // the first format given is kept.
    if (mCaptionFontSize <= 0)
        mCaptionFontSize = size;
    if (mCaptionAlignment == 0)
        mCaptionAlignment = alignment;
}
