/*
 * Turns the judgement of a DNS name and the type of a number field into the sentence shown to the
 * user, with the wording taken from the catalogue.
 */
#include "fieldmessages.h"

#include "messagecatalogue.h"

#include "datatype.h"

QString dnsNameProblemText(const DnsNameJudgement &judgement, const MessageCatalogue &catalogue)
{
    using Problem = DnsNameJudgement::Problem;
    switch (judgement.problem) {
    case Problem::none:
        return {};
    case Problem::character: {
        // A space is named in words: in quotes it would look like nothing.
        const QString named = judgement.character.trimmed().isEmpty()
                                  ? catalogue.spaceCharacter()
                                  : catalogue.quoted(judgement.character);
        return catalogue.dnsNameCharacter(named);
    }
    case Problem::tooLong:
        return catalogue.tooLongCharacters(int(judgement.length), kDnsNameMaxLength);
    }
    // A problem value without a case above ends here and gives no text.
    return {};
}

QString numberRangeText(DataType type, const MessageCatalogue &catalogue)
{
    // A type without a maximum has no range to name; a maximum of 65535 gives "0 to 65535".
    const std::optional<quint64> largest = dataTypeMaximum(type);
    return largest ? catalogue.numberRange(0, *largest) : QString();
}
