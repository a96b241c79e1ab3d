/*
 * Swaps the toolkit's German translators in and out as the language changes. install() first
 * removes and frees the old pair through removeAll(), then loads the new one; English runs without
 * translators.
 */
#include "toolkittexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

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
    // Must follow removeAll(), which clears it.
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
