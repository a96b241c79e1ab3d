/*
 * Translates the search-entry parser's verdict and the limit on the address count into catalogue
 * texts, with an empty string meaning accepted.
 */
#include "searchentrytext.h"

#include "searchaddresses.h"

QString searchEntryError(QStringView entry, const MessageCatalogue &catalogue)
{
    switch (parseSearchEntry(entry).problem) {
    case SearchEntryProblem::none:
        return {};
    case SearchEntryProblem::malformed:
        return catalogue.searchEntryMalformed();
    case SearchEntryProblem::notUnicast:
        return catalogue.searchEntryNotUnicast();
    case SearchEntryProblem::reversed:
        return catalogue.searchEntryReversed();
    // Leaves the switch for the final return, which also catches an unlisted value.
    case SearchEntryProblem::tooLarge:
        break;
    }
    return catalogue.searchEntryTooLarge();
}

QString searchListError(quint64 count, const MessageCatalogue &catalogue)
{
    // A count exactly at the limit is accepted.
    if (count <= kMaxSearchAddresses)
        return {};
    return catalogue.searchAddressesTooMany(QString::number(count));
}
