#pragma once

#include "validators.h"

#include <QString>

class MessageCatalogue;

// What a field says under itself when its text breaks a rule or an edit was
// refused, composed from the catalogue so it names the rule.

// Empty for a good name.
QString dnsNameProblemText(const DnsNameJudgement &judgement, const MessageCatalogue &catalogue);

// What a number field of `type` takes: "A whole number from 0 to 65535";
// empty for a type without a range.
QString numberRangeText(DataType type, const MessageCatalogue &catalogue);
