/*
 * Finds the bar's image folder, gives each item its PNG names from it, and loads each item's
 * picture, falling back to a built-in icon. RefreshIcons rebuilds every item's three file names,
 * loads each icon through CargarIconoItem, then lays the bar out once. RutaIconoSegunEstado picks
 * which of the three files fits an item's state.
 */
#include "ActivityBar.h"
#include "BarIcons.h"
#include "ModUtilNetBar.h"

#include "platform/util/ProgramFolder.h"
#include "platform/util/TextRules.h"

#include <QFileInfo>

QString ActivityBar::ResolverCarpetaImagenes() const {
    return baricons::ResolverCarpetaImagenes(m_settings.ImageFolder, CarpetaModulo(),
                                             ModUtilNetBar::NormalizarCarpeta(paths::programFolder()));
}

void ActivityBar::AsignarIconoPorClave(int position, const QString& key) {
    if (position < 0 || position > mCapacity)
        return;
    const int icon = DefaultIconIndex(key);
    if (icon >= 0)
        showBuiltinIcon(position, icon);
}

void ActivityBar::AsignarIconoBase(int position) {
    if (position < 0 || position > mCapacity)
        return;
    // A key with no built-in icon uses its position as the icon number; past 18 the icon picture
    // is only cleared and no built-in icon is shown.
    int icon = DefaultIconIndex(item(position).mTag);
    if (icon < 0)
        icon = position; // a key without an icon of its own shows its position's
    clearIconPicture(position);
    if (icon <= 18)
        showBuiltinIcon(position, icon);
}

void ActivityBar::CargarIconoItem(int position) {
    // Only filled positions, below the item count, unlike the two built-in icon helpers, which
    // accept any slot up to capacity.
    if (position < 0 || position >= mItemCount)
        return;
    BarItem& it = slot(position);
    const QString path = vb::trim(it.mIconFile);
    // An empty or missing file leaves the item on its built-in icon.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        it.mHasPng = false;
        AsignarIconoBase(position);
        return;
    }
    it.mHasPng = true;
    clearTilePicture(position);
    clearIconPicture(position);
    if (!drawItemIcon(position)) {
        // A file that is no picture: the item falls back to its built-in icon, without a word.
        it.mHasPng = false;
        AsignarIconoBase(position);
    }
}

QString ActivityBar::RutaIconoSegunEstado(int position) const {
    if (position < 0 || position >= mItemCount)
        return QString();
    const BarItem& it = item(position);
    const bool usable = it.mEnabled && m_settings.Enabled;
    const bool hot = position == mHoverIndex || position == mActiveIndex;
    // An unusable item with no disabled file falls through to the normal file, because the "over"
    // file needs a usable item.
    if (!it.mIconDisFile.isEmpty() && !usable)
        return it.mIconDisFile;
    if (!it.mIconOverFile.isEmpty() && usable && hot)
        return it.mIconOverFile;
    return it.mIconFile;
}

void ActivityBar::RefreshIcons() {
    const QString folder = ResolverCarpetaImagenes();
    for (int i = 0; i < mItemCount; ++i) {
        BarItem& it = slot(i);
        // With no folder, every name is cleared, so each item shows its built-in icon.
        if (!folder.isEmpty()) {
            const QString key = vb::upper(it.mTag);
            it.mIconFile = baricons::ArchivoPngTag(folder, key);
            it.mIconOverFile = baricons::ArchivoPngEstado(folder, key, QStringLiteral("over"));
            it.mIconDisFile = baricons::ArchivoPngEstado(folder, key, QStringLiteral("dis"));
        } else {
            it.mIconFile.clear();
            it.mIconOverFile.clear();
            it.mIconDisFile.clear();
        }
        CargarIconoItem(i);
    }
    RelayoutItems();
}

void ActivityBar::LoadIconsFromFolder(const QString& zFolder) {
    // The folder gets a trailing slash before the names are rebuilt from it.
    m_settings.ImageFolder = baricons::AgregarBarraFinal(zFolder);
    RefreshIcons();
}
