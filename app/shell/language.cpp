/*
 * Maps locale names to the interface languages and keeps the toolkit's translators in step with
 * the chosen one. Names in any spelling go through canonicalLocaleName() before their language
 * part is looked up in tableFor(), which knows just the exact codes. ToolkitTexts owns its
 * translators and takes the old ones out before it installs new ones.
 */
#include "language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>

namespace {

QString currentLanguageCode(const QString &code)
{
    const QLocale::Language language = QLocale::codeToLanguage(code);
    // A code Qt does not know passes through unchanged.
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
        const QString &part = parts.at(i);
        // Scripts are four letters; a country is two letters or three digits.
        const bool country = part.size() == 2 || (part.size() == 3 && part.front().isDigit());
        if (country) {
            canonical += u'_' + part.toUpper();
            // The first country ends the search, so "de_DE.UTF-8" gives "de_DE" and "zh-Hant-TW"
            // gives "zh_TW".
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
    // "deu_AT" gets this far: its canonical form "de_AT" has no table, but "de" has.
    return tableFor(canonical.section(u'_', 0, 0));
}

ToolkitTexts::ToolkitTexts() = default;

ToolkitTexts::~ToolkitTexts()
{
    removeAll();
}

void ToolkitTexts::removeAll()
{
    for (auto *translator : {m_qt.get(), m_standIns.get()}) {
        if (translator)
            QCoreApplication::removeTranslator(translator);
    }
    m_qt.reset();
    m_standIns.reset();
    m_installed.reset();
}

void ToolkitTexts::install(Language language)
{
    if (m_installed == language)
        return;
    removeAll();
    // Set after removeAll(), which clears it. From then on a repeated call with the same language
    // returns early and sends no new LanguageChange.
    m_installed = language;
    if (language == Language::english)
        return; // Qt's texts and the stand-ins are written in English

    m_qt = std::make_unique<QTranslator>();
    if (m_qt->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(m_qt.get());
    m_standIns = std::make_unique<QTranslator>();
    if (m_standIns->load(QStringLiteral(":/i18n/toolkit_de.qm")))
        QCoreApplication::installTranslator(m_standIns.get());
}
