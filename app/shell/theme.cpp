/*
 * Gives the application its dark look from three colours and the fixed constants in the header.
 * applyDarkTheme() installs the Fusion style, then a palette for what the style paints, then a
 * style sheet for what a palette cannot express, such as rounded corners and hover states. Palette
 * and sheet are built from the same ThemeColors, so accent and text agree between them. Widgets
 * pick up the sheet's special rules through their object name or a property such as textButton or
 * invalid.
 */
#include "theme.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QStyleFactory>

namespace Theme {

namespace {

// Style sheets read #AARRGGBB, alpha first.
QString css(const QColor &color)
{
    // The default name() format drops alpha, which would turn the translucent washes opaque. White
    // with alpha 20 becomes #14ffffff.
    return color.name(QColor::HexArgb);
}

QPalette darkPalette(const ThemeColors &colors)
{
    const QColor window(kWindowColor);
    const QColor surface(kDialogColor);
    QColor disabledText = colors.text;
    // This replaces the text's own alpha rather than scaling it: text at 85 % becomes 38 %, not 32
    // %.
    disabledText.setAlphaF(0.38f);

    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::Base, window);
    p.setColor(QPalette::AlternateBase, QColor(0xFF1E1E1E));
    p.setColor(QPalette::Button, surface);
    // The bevel shades are graded around the button colour 0x383838: Light and Midlight lie above
    // it, Mid and Dark below.
    p.setColor(QPalette::Light, QColor(0xFF505050));
    p.setColor(QPalette::Midlight, QColor(0xFF404040));
    p.setColor(QPalette::Mid, QColor(0xFF303030));
    p.setColor(QPalette::Dark, QColor(0xFF1A1A1A));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::ToolTipBase, QColor(0xFF616161));
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::PlaceholderText, disabledText);
    for (auto role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText}) {
        // setColor() without a group would set all three groups at once; naming them lets disabled
        // text differ.
        p.setColor(QPalette::Active, role, colors.text);
        p.setColor(QPalette::Inactive, role, colors.text);
        p.setColor(QPalette::Disabled, role, disabledText);
    }
    p.setColor(QPalette::Highlight, colors.accent);
    p.setColor(QPalette::HighlightedText, QColor(0xFF121212));
    p.setColor(QPalette::Link, QColor(kLinkColor));
    p.setColor(QPalette::LinkVisited, QColor(kLinkColor));
    return p;
}

// The first arg() call fills %1 to %9, the second %10 and %11. Arguments go to the lowest numbers
// still present, so dropping a placeholder altogether shifts every later colour. Focus rules trade
// padding for border to keep a button's size: 8px without a border becomes 6px plus a 2px border.
QString styleSheet(const ThemeColors &colors)
{
    QColor accentWash = colors.accent;
    accentWash.setAlphaF(0.12f);
    QColor hover(255, 255, 255, 20);
    QColor pressed(255, 255, 255, 41);
    QColor underline = colors.text;
    underline.setAlphaF(0.6f);

    // Object names mark the few widgets that need more than the palette.
    return QStringLiteral(R"(
#appBar { background: %1; }
#appBarTitle { font-size: 20px; font-weight: 500; }
#resultBanner { background: %2; border-bottom: 1px solid %9; }
#dialogCard { background: %3; border-radius: 8px; }
#dialogTitle { font-size: 20px; font-weight: 500; }
QToolButton { border: none; border-radius: 20px; padding: 8px; }
QToolButton:hover { background: %4; }
QToolButton:pressed { background: %5; }
QToolButton:focus { background: %7; border: 2px solid %6; padding: 6px; }
QToolButton::menu-indicator { image: none; }
QPushButton[textButton="true"] {
    color: %6; background: transparent; border: none; border-radius: 4px;
    padding: 8px 12px; min-width: 48px; font-weight: 500;
}
QPushButton[textButton="true"]:hover { background: %7; }
QPushButton[textButton="true"]:pressed { background: %7; }
QPushButton[textButton="true"]:disabled { color: %10; }
QPushButton[textButton="true"]:focus { background: %7; border: 2px solid %6; padding: 6px 10px; }
QLineEdit {
    background: transparent; border: none; border-bottom: 1px solid %8;
    padding: 6px 2px; selection-background-color: %6; selection-color: %11;
}
QLineEdit:focus { border-bottom: 2px solid %6; }
QLineEdit[readOnly="true"]:focus { border-bottom: 1px solid %8; }
QLineEdit[invalid="true"], QLineEdit[invalid="true"]:focus { border-bottom: 2px solid #CF6679; }
QLineEdit:disabled { border-bottom: 1px dotted %10; }
#fieldLabel { font-size: 12px; }
QMenu { background: %3; border: none; padding: 8px 0; }
QMenu::item { padding: 10px 24px 10px 12px; }
QMenu::item:selected { background: %4; }
QMenu::icon { padding-left: 12px; }
QToolTip { color: white; background: #616161; border: none; padding: 4px 8px; }
QCheckBox { spacing: 12px; }
QCheckBox::indicator { width: 14px; height: 14px; border: 2px solid %8; border-radius: 2px; }
QCheckBox::indicator:checked { background: %6; border-color: %6; image: url(:/assets/icons/check.svg); }
QCheckBox::indicator:disabled { border-color: %10; }
QCheckBox::indicator:checked:disabled { background: %10; border-color: transparent; }
QScrollBar:vertical { background: transparent; border: none; width: 10px; margin: 0; }
QScrollBar::handle:vertical { background: %5; border: none; border-radius: 4px; min-height: 32px; margin: 2px; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; background: none; }
QScrollBar::up-arrow:vertical, QScrollBar::down-arrow:vertical { height: 0; border: none; background: none; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; border: none; }
)")
        .arg(css(QColor(kAppBarColor)), css(QColor(kBannerColor)), css(QColor(kDialogColor)),
             css(hover), css(pressed), css(colors.accent), css(accentWash), css(underline),
             css(QColor(kBannerDividerColor)))
        .arg(css(QColor(255, 255, 255, 97)), css(QColor(kWindowColor)));
}

} // namespace

ThemeColors defaultColors()
{
    // fromRgba() keeps the alpha; the plain QColor constructor would ignore it and make the 85 %
    // text opaque white.
    return ThemeColors{QColor::fromRgba(kBrandColor), QColor::fromRgba(kAccentColor),
                       QColor::fromRgba(kTextColor)};
}

void applyDarkTheme(QApplication &app, const ThemeColors &colors)
{
    // Fusion takes its colours from the palette, which native styles may partly ignore. The
    // application takes ownership of the style object.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setPalette(darkPalette(colors));
    app.setStyleSheet(styleSheet(colors));
}

void styleAsErrorText(QLabel *label)
{
    // Plain text keeps a message containing markup characters from being rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(kErrorColor));
    label->setPalette(palette);
    QFont small = label->font();
    small.setPixelSize(12);
    label->setFont(small);
}

} // namespace Theme
