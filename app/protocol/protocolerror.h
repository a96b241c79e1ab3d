#pragma once

#include <stdexcept>
#include <string>

// Malformed data raises one of these and nothing else: callers that read
// untrusted bytes catch ProtocolError and treat the input as unusable.
class ProtocolError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A read or write past the end of the data or of a fixed-size buffer.
class OutOfRangeError : public ProtocolError
{
public:
    using ProtocolError::ProtocolError;
};

// Bytes or text that do not have the expected shape (bad digit, bad UTF-8, ...).
class FormatError : public ProtocolError
{
public:
    using ProtocolError::ProtocolError;
};

// A code byte or name that matches no member of its table.
class UnknownCodeError : public ProtocolError
{
public:
    using ProtocolError::ProtocolError;
};
