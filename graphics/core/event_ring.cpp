/*
 * Keeps waiting events in a fixed array addressed by a read position and a count, so no record
 * moves; once a push finds it full, pushes are refused until a reset, even after Pop frees slots.
 */
#include "core/event_ring.h"

namespace qvd::core {

QVD_Event* EventRing::Push(uint8_t type)
{
    if (overflow_ != 0) {
        return nullptr;
    }
    if (count_ >= kCapacity) {
        overflow_ = 1;
        return nullptr;
    }
    // With read_ 62 and count_ 5, the slot is 67 % 64 = 3.
    QVD_Event* slot = &slots_[(read_ + count_) % kCapacity];
    slot->type = type;
    ++count_;
    return slot;
}

QVD_Event* EventRing::Pop()
{
    if (count_ == 0) {
        return nullptr;
    }
    QVD_Event* slot = &slots_[read_];
    read_ = static_cast<uint8_t>((read_ + 1) % kCapacity);
    --count_;
    return slot;
}

void EventRing::ResetForVideoMode()
{
    read_ = 0;
    count_ = 0;  // no stale records from before the mode change
    overflow_ = 0;
}

void EventRing::Clear()
{
    read_ = 0;
    count_ = 0;
    overflow_ = 0;
}

EventRing& Events()
{
    static EventRing ring;
    return ring;
}

}  // namespace qvd::core
