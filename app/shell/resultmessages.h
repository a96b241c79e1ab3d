#pragma once

#include "bannerqueue.h"
#include "firmwareuploadcontroller.h"
#include "outcometexts.h"

#include <optional>

class MessageCatalogue;
struct UdpDevice;

// The banner for an outcome: its composed text, a success or warning icon.
BannerMessage resultBanner(Outcome outcome, const UdpDevice &device,
                           const MessageCatalogue &catalogue);

// What a firmware banner shows for each state of an upload: while it runs
// the device, its stage and the bar, with HIDE (the upload goes on); at its
// end what came of it, the failure with its reason and, for a device left
// there, that it waits in its bootloader.
FirmwareBannerContent firmwareProgressContent(const UdpDevice &device, const FirmwareStep &step,
                                              const MessageCatalogue &catalogue);
FirmwareBannerContent firmwareDoneContent(const UdpDevice &device, std::optional<bool> deviceBack,
                                          const MessageCatalogue &catalogue);
FirmwareBannerContent firmwareFailedContent(const FirmwareUploadState &state,
                                            const MessageCatalogue &catalogue);
// The banner that follows an upload of this device.
BannerMessage firmwareBanner(const UdpDevice &device, const MessageCatalogue &catalogue);
// A file refused before anything was sent: the failure and why.
BannerMessage firmwareRejectedBanner(const UdpDevice &device, const QString &reason,
                                     const MessageCatalogue &catalogue);
