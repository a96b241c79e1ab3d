/*
 * Writes diagnostic lines to one logging category, unquoted, at info level.
 */
#include "diagnostics.h"

Q_LOGGING_CATEGORY(lcKelvarion, "kelvarion", QtInfoMsg)

void diagnostic(const QString &line)
{
    qCInfo(lcKelvarion).noquote() << line;
}
