/*
 * Builds the list of licence texts from files in the application's resources. shipped() adds one
 * entry per component, in the order entries() returns them, and puts a notice before the file's
 * text where the component needs one. The router icon's credit is a separate entry that shipped()
 * does not include.
 */
#include "licenseregistry.h"

#include <QFile>

namespace {

QString licenseText(const QString &file)
{
    // A file that cannot be opened gives an empty text, so its component is still listed, with
    // just the notice if it has one.
    QFile text(QStringLiteral(":/assets/licenses/") + file);
    if (!text.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(text.readAll());
}

} // namespace

LicenseRegistry LicenseRegistry::shipped()
{
    LicenseRegistry registry;
    registry.add({QStringLiteral("Qt"),
                  QStringLiteral("Qt is used under the GNU Lesser General Public License "
                                 "version 3, which follows, together with the GNU General "
                                 "Public License version 3 it builds on.\n\n") +
                      licenseText(QStringLiteral("LGPL-3.0.txt")) + QStringLiteral("\n\n") +
                      licenseText(QStringLiteral("GPL-3.0.txt"))});
    registry.add({QStringLiteral("OpenSSL"),
                  QStringLiteral("Copyright (c) 1998-2023 The OpenSSL Project Authors\n\n") +
                      licenseText(QStringLiteral("Apache-2.0.txt"))});
    registry.add({QStringLiteral("QCoro"), licenseText(QStringLiteral("QCoro-MIT.txt"))});
    registry.add(
        {QStringLiteral("QtKeychain"), licenseText(QStringLiteral("QtKeychain-BSD-2-Clause.txt"))});
    registry.add({QStringLiteral("Material Design icons"),
                  QStringLiteral("Copyright Google LLC\n\n") +
                      licenseText(QStringLiteral("Apache-2.0.txt"))});
    return registry;
}

LicenseEntry routerIconCredit()
{
    return {QStringLiteral("Router icon"),
            QStringLiteral("The router icon of Kelvarion is the \"router\" symbol of the "
                           "Material Design icons, designed by Google and published under the "
                           "Apache License 2.0.")};
}
