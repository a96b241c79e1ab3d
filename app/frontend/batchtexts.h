#pragma once

#include "batchcontroller.h"

#include <QString>

class MessageCatalogue;

// Why a device of a batch failed, was skipped or did not start; empty for
// one that succeeded or has not ended.
QString batchReasonText(BatchKind kind, const BatchItem &item, const MessageCatalogue &catalogue);

// How a device of a batch stands, one line for a list of them: waiting,
// the running upload's stage, or its end with the reason.
QString batchItemText(BatchKind kind, const BatchItem &item, const MessageCatalogue &catalogue);
