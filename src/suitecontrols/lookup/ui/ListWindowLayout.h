#pragma once

class Lib_FrmCons3;

/// Where the list lookup dialog's controls stand. The window takes its width from its columns, or, for an
/// option picker, from its title and options; it is never narrower than its buttons need nor wider than
/// the screen. Resizing the window places the strip with the search boxes and the list, the scroll bar,
/// the caption row and the buttons. Measures are twips, as the window's design gives them.
class ListWindowLayout {
public:
    static constexpr int BoxHeight = 315;
    static constexpr int ListTop = 330;
    static constexpr int FrameHeight = 615;
    static constexpr int ScrollHeight = 255;
    static constexpr int ButtonWidth = 1695;
    static constexpr int ButtonHeight = 495;
    static constexpr int SmallButtonWidth = 1215;
    static constexpr int SmallButtonHeight = 375;

    explicit ListWindowLayout(Lib_FrmCons3& form) : m_form(form) {}

    /// Gives the buttons their design size and the window its first one.
    void design();
    /// The window as wide as its columns ask.
    void fitColumns();
    /// The window `width` wide (its outer width), widened to whole buttons and, for an option picker, to
    /// its title, its caption and its options.
    void setWindowWidth(double width);
    /// Places the controls in the window as it now is.
    void arrange();
    /// The width of the screen the window is on.
    double screenWidth() const;

private:
    /// The narrowest window whose buttons are whole.
    double buttonsWidth() const;
    /// The narrowest window that shows an option picker's title, caption and options whole.
    double pickerTextsWidth() const;

    Lib_FrmCons3& m_form;
};
