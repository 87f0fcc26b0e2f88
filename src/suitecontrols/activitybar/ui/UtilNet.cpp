/*
 * Builds a bar of items, each made of child controls: a tile picture, a bar label, a caption
 * label, a badge label and an icon picture. barlayout computes where each child goes, and
 * PaintLook supplies how it looks. Element 0 is set up from design constants, and elements added
 * by createItemControls copy its fonts and alignment. layoutPass sizes the bar's own surface,
 * takes a slot for each element from RelayoutItems, and paints and places each shown element.
 * Clicks and moves on every child go through wire to EjecutarClickItem and MarcarItemHover.
 */
#include "UtilNet.h"

#include "BarLabel.h"
#include "BarPicture.h"
#include "platform/util/Twips.h"
#include "suitecontrols/activitybar/BarIcons.h"

#include <QFileInfo>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

namespace {

// The same indexes serve the design tiles, builtinIcons and mDefaultIcons.
constexpr int DesignTiles = 19;
// The caption label's design: its font size and alignment become every caption's.
constexpr float DesignCaptionSize = 8;
// 2 means centred, as BarLabel's paintEvent reads it.
constexpr int16_t DesignCaptionAlignment = 2;

// No alpha is carried, so each resulting colour is opaque.
QColor qcolor(BarColor c) {
    return QColor(barcolors::red(c), barcolors::green(c), barcolors::blue(c));
}

// A size of zero or less keeps QFont's default point size.
QFont fontOf(const CaptionFont& f) {
    QFont font(f.name);
    if (f.size > 0)
        font.setPointSizeF(f.size);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    return font;
}

} // namespace

/// Text measured in the screen's fonts.
class UtilNet::Measurer : public TextMeasurer {
public:
    // Pixel measurements are multiplied by TwipsPerPixel, so the layout code gets twips. The
    // height ignores the text and is the font's line height.
    float textWidth(const CaptionFont& font, const QString& text) const override {
        return static_cast<float>(QFontMetricsF(fontOf(font)).horizontalAdvance(text)) * TwipsPerPixel;
    }
    float textHeight(const CaptionFont& font, const QString&) const override {
        return static_cast<float>(QFontMetricsF(fontOf(font)).height()) * TwipsPerPixel;
    }
};

const std::array<QImage, 19>& UtilNet::builtinIcons() {
    // The images load once, on the first call, from Qt resources. A missing resource leaves a null
    // image, which clear then skips drawing.
    static const std::array<QImage, 19> icons = [] {
        static const char* const names[] = {"nuevo",    "borrar",    "reporte",       "consultar", "planilla",
                                            "cancelar", "grabar",    "cerrar",        "cliente",   "pedido",
                                            "remito",   "cajero",    "unidadnegocio", "importar",  "procesaria",
                                            "pantalla", "impresora", "compartir",     "ajustes"};
        std::array<QImage, 19> out;
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = QImage(QStringLiteral(":/activitybar/icons/%1.png").arg(QLatin1String(names[i])));
        return out;
    }();
    return icons;
}

UtilNet::UtilNet(QWidget* parent) : QWidget(parent), m_measure(std::make_unique<Measurer>()) {
    setMouseTracking(true);
    // Click focus lets the bar take focus from a click, which focusOutEvent later acts on.
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_surface.setBackColor(qcolor(ColorFondoNormal()));
    createDesignControls();
    UserControl_Initialize();
}

UtilNet::~UtilNet() = default;

QSize UtilNet::sizeHint() const {
    return QSize(76, 480);
}

float UtilNet::scaleWidth() const {
    return static_cast<float>(pixelsToTwips(width()));
}

float UtilNet::scaleHeight() const {
    return static_cast<float>(pixelsToTwips(height()));
}

// ---- controls

void UtilNet::wire(BarControl* control, int index) {
    // The index is captured by value, so each control reports its own position. A move over a
    // hidden or disabled item, or one at or past itemCount, clears the hover with -1.
    connect(control, &BarControl::clicked, this, [this, index] { EjecutarClickItem(index); });
    connect(control, &BarControl::mouseMoved, this, [this, index] {
        const bool pointable = index < itemCount() && item(index).mVisible && item(index).mEnabled;
        MarcarItemHover(pointable ? index : -1);
    });
}

template <typename Control> Control* UtilNet::makeControl(const char* stem, int index) {
    auto* control = new Control(this);
    // Names take the form stem_index, such as PicItem_3.
    control->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(stem)).arg(index));
    wire(control, index);
    return control;
}

void UtilNet::createDesignControls() {
    // After this loop all 19 elements have a tile, but only element 0 gets labels and an icon box.
    // createItemControls fills in the rest.
    m_controls.resize(DesignTiles);
    for (int i = 0; i < DesignTiles; ++i) {
        auto* tile = makeControl<BarPicture>("PicItem", i);
        tile->setGeometry(0, 0, twipsToPixels(TileWidth), twipsToPixels(TileHeight));
        tile->setPicture(builtinIcons()[static_cast<size_t>(i)]);
        tile->hide();
        m_controls[static_cast<size_t>(i)].PicItem = tile;
    }
    ItemControls& first = m_controls[0];
    first.LblBar = makeControl<BarLabel>("LblBar", 0);
    first.LblText = makeControl<BarLabel>("LblText", 0);
    first.LblBadge = makeControl<BarLabel>("LblBadge", 0);
    first.ImgIcon = makeControl<BarPicture>("ImgIcon", 0);
    QFont caption(captionFontName());
    caption.setPointSizeF(DesignCaptionSize);
    first.LblText->setFont(caption);
    first.LblText->setAlignment(DesignCaptionAlignment);
    QFont badge(QStringLiteral("MS Sans Serif"));
    badge.setPointSizeF(8.25);
    first.LblBadge->setFont(badge);
    for (QWidget* w : {static_cast<QWidget*>(first.LblBar), static_cast<QWidget*>(first.LblText),
                       static_cast<QWidget*>(first.LblBadge), static_cast<QWidget*>(first.ImgIcon)})
        w->hide();
    // Runs after every tile has its built-in picture, so mDefaultIcons keeps those pictures after
    // tiles are given others. The flag makes later calls do nothing.
    CaptureDefaultIcons();
}

void UtilNet::CaptureDefaultIcons() {
    if (mDefaultIconsCaptured)
        return;
    for (int i = 0; i < DesignTiles; ++i) {
        const ItemControls& c = m_controls[static_cast<size_t>(i)];
        if (c.PicItem)
            mDefaultIcons[static_cast<size_t>(i)] = c.PicItem->picture();
    }
    mDefaultIconsCaptured = true;
}

void UtilNet::createItemControls(int upper) {
    // A negative upper means 18. An upper below mControlUpper changes nothing, so the set never
    // shrinks. An equal upper runs the reset loop again.
    if (upper < 0)
        upper = 18;
    if (upper < mControlUpper)
        return;
    // resize adds entries with null pointers for the loop to fill. Controls made earlier, such as
    // the design tiles, are reused.
    if (m_controls.size() < static_cast<size_t>(upper) + 1)
        m_controls.resize(static_cast<size_t>(upper) + 1);
    const ItemControls& first = m_controls[0];
    for (int i = 1; i <= upper; ++i) {
        ItemControls& c = m_controls[static_cast<size_t>(i)];
        // A new element starts as a copy of element 0's design.
        if (!c.PicItem) {
            c.PicItem = makeControl<BarPicture>("PicItem", i);
            c.PicItem->setGeometry(first.PicItem->geometry());
        }
        if (!c.LblBar)
            c.LblBar = makeControl<BarLabel>("LblBar", i);
        if (!c.LblText) {
            c.LblText = makeControl<BarLabel>("LblText", i);
            c.LblText->setFont(first.LblText->font());
            c.LblText->setAlignment(first.LblText->alignment());
        }
        if (!c.LblBadge) {
            c.LblBadge = makeControl<BarLabel>("LblBadge", i);
            c.LblBadge->setFont(first.LblBadge->font());
        }
        if (!c.ImgIcon)
            c.ImgIcon = makeControl<BarPicture>("ImgIcon", i);
    }
    // Every element, 0 included, is hidden and its badge reset to opaque and centred both ways. A
    // later layoutPass shows what it places.
    for (int i = 0; i <= upper; ++i) {
        ItemControls& c = m_controls[static_cast<size_t>(i)];
        c.PicItem->hide();
        c.PicItem->setBorder(false);
        c.LblBar->hide();
        c.LblText->setWordWrap(false);
        c.LblText->hide();
        c.LblBadge->hide();
        c.LblBadge->setOpaque(true);
        c.LblBadge->setAlignment(2);
        c.LblBadge->setVerticalAlignment(Qt::AlignVCenter);
        c.ImgIcon->setBorder(false);
        c.ImgIcon->hide();
    }
    takeCaptionFormat(static_cast<float>(first.LblText->font().pointSizeF()),
                      static_cast<int16_t>(first.LblText->alignment()));
    // Updated last. The index checks in placeItem, PaintItem and the drawing helpers treat it as
    // the highest valid index.
    mControlUpper = upper;
}

// Both corners are converted separately and the size is their difference. A right edge that rounds
// below the left gets width 0, not a negative one.
void UtilNet::moveTo(QWidget* control, const TwipRect& r) {
    const int left = twipsToPixels(r.left);
    const int top = twipsToPixels(r.top);
    control->setGeometry(left, top, std::max(0, twipsToPixels(r.right()) - left),
                         std::max(0, twipsToPixels(r.bottom()) - top));
}

void UtilNet::hideItem(int index) {
    ItemControls& c = m_controls[static_cast<size_t>(index)];
    c.PicItem->hide();
    c.LblBar->hide();
    c.LblText->hide();
    c.LblBadge->hide();
    c.ImgIcon->hide();
}

std::vector<LayoutItem> UtilNet::layoutItems() const {
    std::vector<LayoutItem> items;
    // One LayoutItem per control element, from 0 to mControlUpper, which can be more than
    // itemCount.
    items.reserve(static_cast<size_t>(mControlUpper) + 1);
    for (int i = 0; i <= mControlUpper; ++i)
        items.push_back(layoutItem(i));
    return items;
}

// ---- layout

void UtilNet::layoutPass() {
    // setBackColor clears the surface, so the previous pass's fill is gone before this pass draws.
    m_surface.setSize(size());
    m_surface.setBackColor(qcolor(ColorFondoNormal()));
    const LayoutPass pass = barlayout::RelayoutItems(layoutSettings(), layoutItems(), itemCount(), scaleWidth(),
                                                     scaleHeight(), TileWidth, TileHeight, *m_measure);
    if (pass.captionOnly) {
        layoutCaptionOnly(pass);
        update();
        return;
    }
    // The strip the items use keeps the normal colour; the rest of the bar is shown lighter.
    if (pass.fill)
        m_surface.fillBox(pass.fill->left, pass.fill->top, pass.fill->right(), pass.fill->bottom(),
                          qcolor(ColorFondoHover()));
    // pass.places is read for every index up to mControlUpper, so RelayoutItems must return at
    // least that many slots.
    for (int i = 0; i <= mControlUpper; ++i) {
        const LayoutSlot& slot = pass.places[static_cast<size_t>(i)];
        if (!slot.shown) {
            hideItem(i);
            continue;
        }
        ItemControls& c = m_controls[static_cast<size_t>(i)];
        // The tile is kept so that placeItem can place the item again later without a new layout
        // pass.
        c.tile = slot.tile;
        moveTo(c.PicItem, slot.tile);
        moveTo(c.LblBar, slot.bar);
        // PaintItem runs first because placeItem reads what it set: the tile's back colour for the
        // check box and dot, and the caption font for pictureOffset.
        PaintItem(i);
        placeItem(i);
    }
    update();
}

void UtilNet::layoutCaptionOnly(const LayoutPass& pass) {
    for (int i = 0; i <= mControlUpper; ++i) {
        const LayoutSlot& slot = pass.places[static_cast<size_t>(i)];
        if (!slot.shown) {
            hideItem(i);
            continue;
        }
        ItemControls& c = m_controls[static_cast<size_t>(i)];
        PaintItem(i);
        c.tile = slot.tile;
        c.caption = slot.caption;
        moveTo(c.PicItem, slot.tile);
        moveTo(c.LblText, slot.caption);
        c.LblText->setWordWrap(false);
        c.LblText->setVerticalAlignment(Qt::AlignVCenter);
        c.LblText->setCaption(slot.captionText);
        c.LblText->show();
        c.LblText->raise();
        c.LblBar->hide();
        c.LblBadge->hide();
        c.PicItem->hide();
        c.ImgIcon->hide();
    }
}

// Does nothing for an index outside 0 to mControlUpper.
void UtilNet::placeItem(int index) {
    if (index < 0 || index > mControlUpper)
        return;
    ItemControls& c = m_controls[static_cast<size_t>(index)];
    const ItemPlacement p =
        barlayout::PlaceItemControls(c.tile, c.caption, layoutItem(index), layoutSettings(), *m_measure);
    if (p.captionOnly) {
        c.LblText->setWordWrap(false);
        c.LblText->setCaption(p.captionText);
        c.LblText->setVisible(p.captionVisible);
        c.LblText->raise();
        c.LblBar->hide();
        c.LblBadge->hide();
        c.PicItem->hide();
        c.ImgIcon->hide();
        return;
    }
    // A hidden item keeps its caption and badge hidden too, whatever changes on it.
    const bool shown = index < itemCount() && item(index).mVisible;
    c.caption = p.caption;
    moveTo(c.LblText, p.caption);
    c.LblText->setWordWrap(p.captionOverTile);
    if (p.captionOverTile) {
        // Over its tile the caption lets the tile's picture, check and mark show through; its back
        // colour is the tile's anyway.
        c.LblText->setOpaque(false);
        c.LblText->setAlignment(2);
        // Under the tile's picture when it has one, else in the middle of the tile.
        c.LblText->setVerticalAlignment(c.PicItem->picture().isNull() ? Qt::AlignVCenter : Qt::AlignBottom);
    } else {
        c.LblText->setVerticalAlignment(Qt::AlignTop);
    }
    c.LblText->setCaption(p.captionText);
    c.LblText->setVisible(p.captionVisible && shown);
    // Computed after the caption's text, geometry and wrap are set, because pictureOffset measures
    // the label's height, font and caption.
    c.PicItem->setPictureOffset(pictureOffset(c, p.captionOverTile));
    moveTo(c.LblBar, p.bar);
    // A count or a mark set since the last paint shows at once.
    paintBadge(c.LblBadge, PaintLook(index));
    moveTo(c.LblBadge, p.badge);
    c.LblBadge->setVisible(p.badgeVisible && shown);
    moveTo(c.ImgIcon, p.icon);
    if (item(index).mHasPng)
        drawItemIcon(index);
    else
        c.PicItem->surface().clear(); // no mark or check of an earlier state stays drawn
    // The check box and dot are drawn on the back colour read back from the tile, which is the
    // colour PaintItem set.
    const BarColor back =
        barcolors::rgb(c.PicItem->backColor().red(), c.PicItem->backColor().green(), c.PicItem->backColor().blue());
    DrawCheckBox(index, back);
    DrawAttentionDot(index, back);
    c.PicItem->update();
    // Each raise puts a control above the others, so the bar label ends on top, then the badge,
    // caption and icon.
    c.ImgIcon->raise();
    c.LblText->raise();
    c.LblBadge->raise();
    c.LblBar->raise();
}

// Example: picture content in rows 4 to 30, and caption ink starting at row 28, give overlap 30 +
// 2 - 28 = 4. The move is limited to max(4 - 1, 0) = 3, which returns (0, -3).
QPoint UtilNet::pictureOffset(const ItemControls& c, bool captionOverTile) const {
    if (!captionOverTile || c.PicItem->picture().isNull() || c.LblText->caption().isEmpty())
        return {};
    // The caption stands at the foot of the tile; in a short tile (the dark style's, or a caption two
    // points larger for an item without an icon of its own) the picture moves up, as far as its own empty
    // top allows, so that a blank row stays between them.
    const QRect content = c.PicItem->surface().pictureContent();
    if (content.isNull())
        return {};
    const int border = c.PicItem->border() ? 1 : 0;
    const QFontMetrics metrics(c.LblText->font());
    const int baseline = c.LblText->height() - metrics.descent();
    // tightBoundingRect's top is relative to the baseline and negative above it. Subtracting the
    // border matches the surface, which is painted one pixel in.
    const int inkTop = baseline + metrics.tightBoundingRect(c.LblText->caption()).top() - border;
    const int overlap = content.bottom() + 2 - inkTop;
    // A blank row stays above the picture too.
    return overlap > 0 ? QPoint(0, -std::min(overlap, std::max(content.top() - 1, 0))) : QPoint();
}

void UtilNet::repaintItem(int index) {
    PaintItem(index);
    placeItem(index);
}

// ---- painting

void UtilNet::PaintItem(int index) {
    if (index < 0 || index > mControlUpper)
        return;
    // Sets colours, tooltips, fonts and visibility, but no positions. Each call resets the caption
    // to opaque, not bold and not italic, so placeItem must run afterwards to reapply the settings
    // for a caption over its tile.
    const ItemLook look = PaintLook(index);
    ItemControls& c = m_controls[static_cast<size_t>(index)];
    const QColor bg = qcolor(look.back);

    c.PicItem->setBackColor(bg);
    c.LblBar->setBackColor(qcolor(look.barColor));
    c.LblBar->hide();
    c.PicItem->setToolTip(look.toolTip);
    c.LblText->setToolTip(look.toolTip);
    c.LblBadge->setToolTip(look.toolTip);

    c.LblText->setOpaque(true);
    c.LblText->setBackColor(bg);
    QFont caption = c.LblText->font();
    // A look size of zero or less falls back to the design's 8 points.
    caption.setPointSizeF(look.captionFontSize > 0 ? look.captionFontSize : DesignCaptionSize);
    caption.setBold(false);
    caption.setItalic(false);
    c.LblText->setFont(caption);
    c.LblText->setAlignment(look.captionAlignment);
    c.LblText->setForeColor(qcolor(look.captionColor));

    paintBadge(c.LblBadge, look);

    // On a back too light for white, the built-in icons are drawn in the caption's dark colour.
    c.PicItem->setPictureTint(look.darkCaption ? qcolor(look.captionColor) : QColor());
    c.PicItem->setVisible(look.tileVisible);
    c.PicItem->setEnabled(look.usable);
    c.PicItem->setBorder(look.tileBorder);
    c.ImgIcon->setBackColor(bg);
    c.ImgIcon->setEnabled(look.usable);
    if (look.captionOnly) {
        c.PicItem->hide();
        c.ImgIcon->hide();
        c.LblBar->hide();
    } else {
        c.ImgIcon->setVisible(look.iconVisible);
    }
    c.ImgIcon->setToolTip(look.toolTip);
}

void UtilNet::paintBadge(BarLabel* badge, const ItemLook& look) {
    badge->setCaption(look.badgeText);
    badge->setOpaque(look.badgeOpaque);
    // For an attention mark the badge keeps whatever back colour it had.
    if (look.badge != ItemLook::Badge::AttentionMark)
        badge->setBackColor(qcolor(look.badgeBack));
    QFont badgeFont(look.badgeFontName);
    badgeFont.setPointSizeF(look.badgeFontSize);
    badgeFont.setBold(look.badgeBold);
    badge->setFont(badgeFont);
    badge->resize(twipsToPixels(look.badgeWidth), twipsToPixels(look.badgeHeight));
    badge->setEnabled(look.usable);
    badge->setForeColor(qcolor(look.badgeFore));
}

// Does nothing unless the index is a valid item within the controls and ItemCheckablePorIndice
// accepts it.
void UtilNet::DrawCheckBox(int index, BarColor back) {
    if (index < 0 || index >= itemCount() || index > mControlUpper || !ItemCheckablePorIndice(index))
        return;
    ItemControls& c = m_controls[static_cast<size_t>(index)];
    BarPicture* target = item(index).mHasPng ? c.ImgIcon : c.PicItem;
    PersistentSurface& s = target->surface();
    // Puts a 230-twip square 14 twips in from the right edge, clamped at 0. An inner width of 1200
    // twips gives x0 = 956.
    const float x0 = std::max(0.0f, target->innerWidthTwips() - 230 - 14);
    const float y0 = 14;
    // Erases a margin 4 twips wider than the square on each side in the back colour, so an earlier
    // tick never shows through.
    s.fillBox(x0 - 4, 10, x0 + 234, 248, qcolor(back));
    s.drawBox(x0, y0, x0 + 230, y0 + 230, QColor(238, 238, 238));
    auto tick = [&](float dx, float dy, const QColor& color) {
        s.drawLine(x0 + 44 + dx, y0 + 126 + dy, x0 + 84 + dx, y0 + 166 + dy, color);
        s.drawLine(x0 + 84 + dx, y0 + 166 + dy, x0 + 178 + dx, y0 + 60 + dy, color);
    };
    // A checked box gets a shadow tick at offset 1 drawn in the back colour adjusted by -55, with
    // white ticks at offsets 0 and 2 over it. An unchecked box gets one tick in the back colour
    // adjusted by 34.
    if (ItemCheckedPorIndice(index)) {
        tick(1, 1, qcolor(barcolors::AdjustColor(back, -55)));
        tick(0, 0, Qt::white);
        tick(2, 2, Qt::white);
    } else {
        tick(0, 0, qcolor(barcolors::AdjustColor(back, 34)));
    }
    target->update();
}

void UtilNet::DrawAttentionDot(int index, BarColor back) {
    if (index < 0 || index >= itemCount() || index > mControlUpper)
        return;
    const BarItem& it = item(index);
    // The dot is drawn only when attention is set and there is no count, meaning mBadge is below
    // 1.
    if (!it.mAttention || it.mBadge >= 1)
        return;
    ItemControls& c = m_controls[static_cast<size_t>(index)];
    BarPicture* target = it.mHasPng ? c.ImgIcon : c.PicItem;
    // An inner width of 1200 twips puts the centre at 1102. The clamp at 70 keeps the whole circle
    // right of the left edge.
    const float cx = std::max(target->innerWidthTwips() - 70 - 28, 70.0f);
    const float cy = 98;
    // The offset shadow is drawn first, so the coloured dot covers most of it.
    target->surface().fillCircle(cx + 10, cy + 10, 70, qcolor(barcolors::AdjustColor(back, -45)));
    target->surface().fillCircle(cx, cy, 70, qcolor(it.mAttentionColor));
    target->update();
}

// ---- icons

void UtilNet::showBuiltinIcon(int position, int iconIndex) {
    if (position < 0 || position > mControlUpper || iconIndex < 0 || iconIndex >= DesignTiles)
        return;
    // CaptureDefaultIcons already ran in the constructor, so this call does nothing unless
    // mDefaultIcons was never filled.
    CaptureDefaultIcons();
    m_controls[static_cast<size_t>(position)].PicItem->setPicture(mDefaultIcons[static_cast<size_t>(iconIndex)]);
}

void UtilNet::clearTilePicture(int position) {
    if (position >= 0 && position <= mControlUpper)
        m_controls[static_cast<size_t>(position)].PicItem->setPicture(QImage());
}

void UtilNet::clearIconPicture(int position) {
    if (position >= 0 && position <= mControlUpper)
        m_controls[static_cast<size_t>(position)].ImgIcon->setPicture(QImage());
}

QImage UtilNet::CargarImagen(const QString& path) {
    return QImage(path);
}

bool UtilNet::DrawPngGdiPlus(int position, const QString& path, float width, float height) {
    // Needs an existing file that decodes to an image with a positive size. fitPng can still
    // refuse the fit, and then the call returns false and draws nothing.
    if (position < 0 || position > mControlUpper || !QFileInfo(path).isFile())
        return false;
    const QImage image(path);
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return false;
    BarPicture* box = m_controls[static_cast<size_t>(position)].ImgIcon;
    const int boxW = TwipsAPixeles(box->innerWidthTwips());
    const int boxH = TwipsAPixeles(box->innerHeightTwips());
    const auto r =
        baricons::fitPng(image.width(), image.height(), TwipsAPixeles(width), TwipsAPixeles(height), boxW, boxH);
    if (!r)
        return false;
    // Clearing first removes an earlier icon, check box or dot. placeItem draws the check box and
    // dot after this.
    box->surface().clear();
    box->surface().drawImage(QRect(r->x, r->y, r->width, r->height), image);
    box->update();
    return true;
}

bool UtilNet::drawItemIcon(int position) {
    if (position < 0 || position >= itemCount() || position > mControlUpper || !item(position).mHasPng)
        return false;
    const int size = IconPx();
    // The path for the item's state comes first, then mIconFile. If both are empty, the call
    // returns false.
    QString path = RutaIconoSegunEstado(position);
    if (path.isEmpty())
        path = item(position).mIconFile;
    if (path.isEmpty())
        return false;
    // Only a path ending in .png, in any letter case after trimming, takes the PNG route. A
    // failure there falls through to the general reader.
    if (path.trimmed().endsWith(QStringLiteral(".png"), Qt::CaseInsensitive) &&
        DrawPngGdiPlus(position, path, PixelesATwips(size), PixelesATwips(size)))
        return true;
    // Not a PNG, or one that could not be drawn: any picture the image reader knows.
    const QImage picture = CargarImagen(path);
    if (picture.isNull())
        return false;
    BarPicture* box = m_controls[static_cast<size_t>(position)].ImgIcon;
    // fitPicture works in twips, so its result is converted back to pixels for drawImage.
    const auto fit =
        baricons::fitPicture(pixelsToTwips(picture.width()), pixelsToTwips(picture.height()), PixelesATwips(size),
                             PixelesATwips(size), box->innerWidthTwips(), box->innerHeightTwips());
    if (!fit)
        return false;
    box->surface().clear();
    box->surface().drawImage(
        QRect(twipsToPixels(fit->x), twipsToPixels(fit->y), twipsToPixels(fit->width), twipsToPixels(fit->height)),
        picture);
    box->update();
    return true;
}

// ---- the bar itself

void UtilNet::backColorChanged() {
    // Clears the bar surface, which drops the layout fill until the next layoutPass.
    m_surface.setBackColor(qcolor(ColorFondoNormal()));
    update();
}

void UtilNet::captionFontChanged() {
    for (int i = 0; i <= mControlUpper && i < static_cast<int>(m_controls.size()); ++i) {
        if (BarLabel* label = m_controls[static_cast<size_t>(i)].LblText) {
            QFont f = label->font();
            f.setFamily(captionFontName());
            label->setFont(f);
        }
    }
}

void UtilNet::raiseClick(const QString& key) {
    emit click(key);
}

void UtilNet::raiseCheckClick(const QString& caption, bool checked) {
    emit CheckClick(caption, checked);
}

void UtilNet::announce(const QString& name) {
    emit propertyChanged(name);
}

// With WA_OpaquePaintEvent Qt does not erase the widget, so the back colour is filled here. The
// fill also covers the whole bar while the surface has no pixmap.
void UtilNet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), m_surface.backColor());
    m_surface.paint(p, QPoint(0, 0));
}

void UtilNet::resizeEvent(QResizeEvent*) {
    // The surface is resized, which clears it when the size differs, before UserControl_Resize
    // runs.
    m_surface.setSize(size());
    UserControl_Resize();
}

void UtilNet::mouseMoveEvent(QMouseEvent*) {
    // Moves over the bar itself, outside any child control, clear the hover.
    MarcarItemHover(-1);
}

void UtilNet::focusOutEvent(QFocusEvent* event) {
    // Another window coming to the front is not the bar losing the focus to its form.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    UserControl_LostFocus();
}
