#pragma once

#include "messagecatalogue.h"

#include <QString>
#include <QStringView>

// Why a search-address entry is refused, in the catalogue's language; empty
// for an entry that is fine.
QString searchEntryError(QStringView entry, const MessageCatalogue &catalogue);

// Why a list naming this many addresses in all is refused; empty when it is
// within the bound.
QString searchListError(quint64 count, const MessageCatalogue &catalogue);
