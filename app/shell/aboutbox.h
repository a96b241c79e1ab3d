#pragma once

#include "overlaydialog.h"

class LicenseRegistry;

// The version text shown by the about box: the product version cut before
// its first "+" (build metadata), all of it when it has none.
QString displayVersion(const QString &productVersion);

// The rights notice; its years run from 2023 to `currentYear`.
QString legalLine(int currentYear);

// The two web sites the about box links to.
inline constexpr char16_t kMakerSite[] = u"https://www.orvu.example/";
inline constexpr char16_t kProductSite[] = u"https://gateways.orvu.example/";

// Logo, name, version and legal line, the two links, and the actions that
// open the licence page and close the box. A click outside closes it.
class AboutBox : public OverlayDialog
{
    Q_OBJECT

public:
    AboutBox(const LicenseRegistry &licenses, QWidget *context);

private:
    const LicenseRegistry &m_licenses;
};

// Every shipped component with its licence text.
class LicensePage : public OverlayDialog
{
    Q_OBJECT

public:
    LicensePage(const LicenseRegistry &licenses, QWidget *context);
};
