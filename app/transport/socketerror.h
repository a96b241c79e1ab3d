#pragma once

#include <stdexcept>

// A socket could not be set up (bind refused, no address on the interface).
// Ends the one exchange or search that needed the socket.
class SocketError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
