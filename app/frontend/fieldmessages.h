#pragma once

#include "validators.h"

#include <QString>

class MessageCatalogue;

// What a field says under itself when its text breaks a rule or an edit was
// refused, composed from the catalogue so it names the rule.

// Empty for a good name.
QString dnsNameProblemText(const DnsNameJudgement &judgement, const MessageCatalogue &catalogue);
