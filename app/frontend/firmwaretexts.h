#pragma once

#include "firmwareupload.h"

#include <QString>

#include <optional>

class MessageCatalogue;
struct UdpDevice;

// What an upload is doing at a step, for a person watching it: "Waiting
// for the bootloader", "Writing block 17 of 340" (blocks counted from 1).
// Empty for the end values.
QString firmwareStageText(const FirmwareStep &step, const MessageCatalogue &catalogue);

// Why an upload failed, from its last step (firmwareFailure).
QString firmwareFailureText(FirmwareFailure failure, const FirmwareStep &lastReported,
                            const MessageCatalogue &catalogue);

// Where a stopped upload stopped: the step it was not let past.
QString firmwareStoppedText(const FirmwareStep &stoppedAt, const MessageCatalogue &catalogue);

// "<type> <serial>: <firmwareDone>", then what became of the device: none
// while it restarts, then whether it answered again (with its version). The
// type is the device's own, not its bootloader's.
QString firmwareDoneText(const UdpDevice &device, std::optional<bool> deviceBack,
                         const MessageCatalogue &catalogue);
