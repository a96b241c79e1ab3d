#pragma once

#include <QColor>
#include <QIcon>
#include <QStringView>

// The bundled Material icons (assets/icons), drawn in one colour at any size
// and pixel ratio. `name` is the file name without ".svg".
QIcon themedIcon(QStringView name, const QColor &color);

// The application icon: the router glyph on the brand colour.
QIcon applicationIcon();
