#pragma once

#include "messagecatalogue.h"

#include <QString>
#include <QStringView>

// Why a search-address entry is refused, in the catalogue's language; empty
// for an entry that is fine.
QString searchEntryError(QStringView entry, const MessageCatalogue &catalogue);
