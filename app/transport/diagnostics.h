#pragma once

#include <QLoggingCategory>
#include <QString>

// The plain diagnostic lines: no levels, no stamps, never key bytes.
Q_DECLARE_LOGGING_CATEGORY(lcKelvarion)

void diagnostic(const QString &line);
