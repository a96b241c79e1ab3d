#pragma once

#include <QString>

// How a request went out, so that an encrypted repetition takes the same road.
enum class ConnectionMethod : int { unicast = 0, broadcast = 1, multicast = 2 };

QString textForm(ConnectionMethod method); // "ConnectionMethod.unicast"
