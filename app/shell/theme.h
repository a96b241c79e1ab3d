#pragma once

#include <QColor>

class QApplication;

// The three colours start-up hands to the root.
struct ThemeColors
{
    QColor brand;  // floating refresh button
    QColor accent; // check boxes, focused fields, text buttons, progress indicators
    QColor text;   // body text, icons, app bar foreground
};

class QLabel;

namespace Theme {

// White at 85 %: alpha 255 * 0.85 rounded.
inline constexpr QRgb kTextColor = 0xD9FFFFFF;
inline constexpr QRgb kBrandColor = 0xFFEB6909;
inline constexpr QRgb kAccentColor = 0xFF99B8CA;

inline constexpr QRgb kAppBarColor = 0xFF222222;
inline constexpr QRgb kBannerColor = 0xFF303030;
inline constexpr QRgb kWindowColor = 0xFF121212;
inline constexpr QRgb kDialogColor = 0xFF383838;
inline constexpr QRgb kDividerColor = 0x1FFFFFFF;
// The same divider over the banner colour, made opaque for the style sheet.
inline constexpr QRgb kBannerDividerColor = 0xFF454545;
inline constexpr QRgb kBarrierColor = 0x8A000000;
inline constexpr QRgb kLinkColor = 0xFF448AFF;
inline constexpr QRgb kSuccessColor = 0xFF4CAF50;
inline constexpr QRgb kWarningColor = 0xFFFF9800;
inline constexpr QRgb kErrorColor = 0xFFCF6679; // Material dark error

ThemeColors defaultColors();

// The application always looks dark, whatever the desktop prefers: Fusion,
// a dark palette with the accent as highlight, and one short style sheet.
void applyDarkTheme(QApplication &app, const ThemeColors &colors);

// The small error colour text shown under a field that holds a wrong value.
void styleAsErrorText(QLabel *label);

} // namespace Theme
