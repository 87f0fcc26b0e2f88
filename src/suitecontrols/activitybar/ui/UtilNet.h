#pragma once

#include "suitecontrols/activitybar/ActivityBar.h"
#include "suitecontrols/activitybar/BarLayout.h"
#include "suitecontrols/activitybar/ui/PersistentSurface.h"

#include <QImage>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

class BarControl;
class BarLabel;
class BarPicture;

/// The activity bar control: a column (or row) of command items that a host form places along
/// its edge. The host fills it (LoadDefaultItems, AddItem ...), switches items by key or by the
/// per-button properties, and receives `click` and `CheckClick`. Its behaviour is ActivityBar's;
/// this widget lays the items out, paints them and feeds pointer input back.
///
/// Every item is shown by five child widgets named after their item's position: the tile
/// "PicItem_i", its icon surface "ImgIcon_i", the caption "LblText_i", the badge "LblBadge_i" and
/// the (always hidden) active-item bar "LblBar_i". Tiles and icon surfaces draw onto backing
/// pixmaps, so marks and icons survive the host's repaints.
///
/// The form-styling routine reaches the bar late-bound, by its class name, through the property
/// `Theme` and the method `ApplyColorStyle`. `Enabled`/`setEnabled` are the bar's own switch
/// (items shown unusable, clicks ignored); the widget itself stays enabled.
class UtilNet : public QWidget, public ActivityBar {
    Q_OBJECT
    /// Setting it applies the style found for the bar's user and database; the value is not used.
    Q_PROPERTY(int Theme READ Theme WRITE setTheme)
    Q_PROPERTY(int Estilo READ Estilo WRITE setEstilo)

public:
    explicit UtilNet(QWidget* parent = nullptr);
    ~UtilNet() override;

    using ActivityBar::Enabled;
    using ActivityBar::setEnabled;

    /// Colour style 1 to 5; any other number is taken as 2.
    Q_INVOKABLE void ApplyColorStyle(int nStyle) { ActivityBar::ApplyColorStyle(nStyle); }

    QSize sizeHint() const override;

    /// The built-in icon pictures, in the order of the built-in icon index.
    static const std::array<QImage, 19>& builtinIcons();

signals:
    /// An item was clicked, or a shortcut chose it: its key in upper case.
    void click(const QString& key);
    /// A checkable item was clicked: its caption and its new check state. Comes before `click`.
    void CheckClick(const QString& caption, bool Checked);
    /// A property was set: its name. The host stores the bar again when it saves the form.
    void propertyChanged(const QString& name);

protected:
    void createItemControls(int upper) override;
    void layoutPass() override;
    void placeItem(int index) override;
    void repaintItem(int index) override;
    void showBuiltinIcon(int position, int iconIndex) override;
    void clearTilePicture(int position) override;
    void clearIconPicture(int position) override;
    bool drawItemIcon(int position) override;
    void backColorChanged() override;
    void captionFontChanged() override;
    void raiseClick(const QString& key) override;
    void raiseCheckClick(const QString& caption, bool checked) override;
    void announce(const QString& name) override;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct ItemControls {
        BarPicture* PicItem = nullptr;
        BarPicture* ImgIcon = nullptr;
        BarLabel* LblText = nullptr;
        BarLabel* LblBadge = nullptr;
        BarLabel* LblBar = nullptr;
        TwipRect tile; ///< where the tile was placed, in twips as computed
        TwipRect caption;
    };
    class Measurer;

    void createDesignControls();
    void CaptureDefaultIcons();
    void PaintItem(int index);
    /// The badge's count or mark, its font, colours and size, as the item's look has them.
    void paintBadge(BarLabel* badge, const ItemLook& look);
    void DrawCheckBox(int index, BarColor back);
    void DrawAttentionDot(int index, BarColor back);
    bool DrawPngGdiPlus(int position, const QString& path, float width, float height);
    static QImage CargarImagen(const QString& path);
    void layoutCaptionOnly(const LayoutPass& pass);
    /// Where the tile's built-in picture goes so that a caption over the tile does not cover it.
    QPoint pictureOffset(const ItemControls& c, bool captionOverTile) const;
    void hideItem(int index);
    void wire(BarControl* control, int index);
    template <typename Control> Control* makeControl(const char* stem, int index);
    void moveTo(QWidget* control, const TwipRect& r);
    std::vector<LayoutItem> layoutItems() const;
    float scaleWidth() const;
    float scaleHeight() const;

    std::vector<ItemControls> m_controls;
    int mControlUpper = 0;
    std::array<QImage, 19> mDefaultIcons;
    bool mDefaultIconsCaptured = false;
    PersistentSurface m_surface;
    std::unique_ptr<Measurer> m_measure;
};
