/*
 * Maps locale names as systems write them to the two languages that have tables. Names are first
 * brought to one form, then matched by their language part, so "de-AT" becomes "de_AT" and ends at
 * German.
 */
#include "language.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

QString currentLanguageCode(const QString &code)
{
    // "deu" becomes German and so "de"; a code Qt does not know is returned unchanged.
    const QLocale::Language language = QLocale::codeToLanguage(code);
    if (language == QLocale::AnyLanguage)
        return code;
    return QLocale::languageToCode(language, QLocale::ISO639Part1);
}

std::optional<Language> tableFor(const QString &name)
{
    if (name == u"en")
        return Language::english;
    if (name == u"de")
        return Language::german;
    return std::nullopt;
}

} // namespace

QString chooseInterfaceLocale(const QStringList &preferredLocales)
{
    for (const QString &name : preferredLocales) {
        // Only the part before the first "_" counts here: "en-GB" is tested as "en".
        const QString language = canonicalLocaleName(name).section(u'_', 0, 0);
        if (tableFor(language))
            return name;
    }
    return QStringLiteral("en");
}

QString canonicalLocaleName(QStringView name)
{
    static const QRegularExpression separators(QStringLiteral("[-_.@]"));
    const QStringList parts = name.toString().split(separators, Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    QString canonical = currentLanguageCode(parts.first().toLower());
    for (qsizetype i = 1; i < parts.size(); ++i) {
        // In "sr-Latn-RS" the four letters of "Latn" are passed over and "RS" is taken, which
        // gives "sr_RS".
        const QString &part = parts.at(i);
        // Scripts are four letters; a country is two letters or three digits.
        const bool country = part.size() == 2 || (part.size() == 3 && part.front().isDigit());
        if (country) {
            canonical += u'_' + part.toUpper();
            // The first country ends the name; parts after it are dropped.
            break;
        }
    }
    return canonical;
}

std::optional<Language> catalogueLanguage(QStringView localeName)
{
    const QString name = localeName.toString();
    if (auto table = tableFor(name))
        return table;
    const QString canonical = canonicalLocaleName(localeName);
    if (auto table = tableFor(canonical))
        return table;
    // An empty name stays empty through all three attempts and gives no language.
    return tableFor(canonical.section(u'_', 0, 0));
}
