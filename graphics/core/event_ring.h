// The ring of 64 input events that the caller drains with QVD_GetEvent.
#pragma once

#include <cstdint>

#include "vantrel_qvd.h"

namespace qvd::core {

class EventRing {
public:
    static constexpr int kCapacity = 64;

    // The record to fill for a new event of `type`, or null when the push is
    // refused: while the overflow flag is set, and when 64 events wait (which
    // sets the flag). Only the type is written; the producer fills the rest.
    QVD_Event* Push(uint8_t type);
    // The oldest waiting event, or null. It stays valid until overwritten.
    QVD_Event* Pop();
    // The set-up of QVD_SetVideoMode: read position 0, overflow cleared,
    // no record waiting.
    void ResetForVideoMode();
    // Empties the ring completely (QVD_Init).
    void Clear();

    int Count() const { return count_; }
    bool Overflowed() const { return overflow_ != 0; }

private:
    QVD_Event slots_[kCapacity] = {};
    uint8_t read_ = 0;
    uint8_t count_ = 0;
    uint8_t overflow_ = 0;
};

// The library's event ring. Producers push under the library mutex.
EventRing& Events();

}  // namespace qvd::core
