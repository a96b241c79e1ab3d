#pragma once

#include "language.h"

#include <memory>
#include <optional>

class QTranslator;

// The texts of the toolkit's own dialogs and buttons in the interface
// language: Qt's translations and the few stand-ins this application adds
// where Qt has no standard text. Changing them makes Qt send LanguageChange
// to every widget, which is how screens learn to refresh their texts.
class ToolkitTexts
{
public:
    ToolkitTexts();
    ~ToolkitTexts();
    ToolkitTexts(const ToolkitTexts &) = delete;
    ToolkitTexts &operator=(const ToolkitTexts &) = delete;

    void install(Language language);

private:
    void removeAll();

    std::optional<Language> m_installed;
    std::unique_ptr<QTranslator> m_qt;
    std::unique_ptr<QTranslator> m_standIns;
};
