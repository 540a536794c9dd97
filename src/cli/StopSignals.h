#pragma once

#include <atomic>

namespace tavrik {

// While alive, SIGINT and SIGTERM no longer end the process: they set Requested(), which the
// passes poll before each file, so the file being written is finished and nothing is left
// half-written. The previous handlers come back when it goes.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    const std::atomic<bool>& Requested() const;
    // The signal that asked to stop; 0 when none came.
    int Signal() const;
};

}  // namespace tavrik
