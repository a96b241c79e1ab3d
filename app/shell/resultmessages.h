#pragma once

#include "bannerqueue.h"
#include "outcometexts.h"

class MessageCatalogue;
struct UdpDevice;

// The banner for an outcome: its composed text, a success or warning icon.
BannerMessage resultBanner(Outcome outcome, const UdpDevice &device,
                           const MessageCatalogue &catalogue);

// What a firmware banner shows for each state of an upload.
FirmwareBannerContent firmwareProgressContent(int percent);
FirmwareBannerContent firmwareDoneContent(const UdpDevice &device,
                                          const MessageCatalogue &catalogue);
FirmwareBannerContent firmwareFailedContent(const UdpDevice &device,
                                            const MessageCatalogue &catalogue);
BannerMessage firmwareBanner(const MessageCatalogue &catalogue);
// A file refused before anything was sent: the failure and why.
BannerMessage firmwareRejectedBanner(const UdpDevice &device, const QString &reason,
                                     const MessageCatalogue &catalogue);
