#pragma once

// Shared by the fuzz targets. A target lets a ProtocolError pass as the
// expected answer to bad input; anything else (another exception, a crash, a
// sanitizer report, a broken invariant) is a finding.

#include "protocolerror.h"

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

// A broken invariant aborts, so libFuzzer saves the input and the replay
// test fails, the same as for a crash.
[[noreturn]] inline void fuzzInvariantBroken(const char *what, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
    std::fflush(stderr);
    std::abort();
}

#define FUZZ_CHECK(condition) \
    ((condition) ? void() : fuzzInvariantBroken(#condition, __FILE__, __LINE__))

inline QByteArrayView fuzzInput(const uint8_t *data, size_t size)
{
    return QByteArrayView(data, static_cast<qsizetype>(size));
}

// Runs a reader; nothing when it refuses the input with a ProtocolError.
// Only the reader goes in here: a check that follows must not be able to
// hide its own failure behind a ProtocolError.
template <typename Read> auto readOrNothing(Read &&read) -> std::optional<decltype(read())>
{
    try {
        return read();
    } catch (const ProtocolError &) {
        return std::nullopt;
    }
}
