#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>

class QTranslator;

// The interface languages, in the order the application offers them.
enum class Language
{
    english,
    german
};

// The first of the system's preferred locales whose language is English or
// German decides (country and script do not matter); "en" when none is.
// Returns that locale's name as the system gave it, e.g. "de-AT".
QString chooseInterfaceLocale(const QStringList &preferredLocales);

// "de_CH" for "de-ch", "de" for "de": language in small letters, country in
// capitals, "_" between them. Old language codes ("deu", "iw") become
// current ones; a script part ("Latn") is dropped.
QString canonicalLocaleName(QStringView name);

// The language whose table serves a locale name: the name itself, then its
// canonical form, then its language part alone, whichever is "en" or "de".
std::optional<Language> catalogueLanguage(QStringView localeName);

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
