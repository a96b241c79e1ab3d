#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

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
