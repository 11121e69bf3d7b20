// Stand-ins for the player shots and the pod (see stubs_player_shots.h).
#include "collision/stubs_player_shots.h"

ShotPool_Stub Shots_Stub;
Pod_Stub PodRecord_Stub;
// Log of the calls in the order they were made, as text.
std::vector<std::string> ShotCalls_Stub;

void ResetShots_Stub()
{
    for (PlayerShot_Stub& s : Shots_Stub.shots) {
        s = PlayerShot_Stub{};
    }
    // The slots were just cleared along with their links, so head and tail must go too or they
    // would point at dead slots.
    Shots_Stub.head = nullptr;
    Shots_Stub.tail = nullptr;
    PodRecord_Stub = Pod_Stub{};
    ShotCalls_Stub.clear();
}

PlayerShot_Stub* SpawnPlayerShot_Stub(uint8_t row, int32_t x, int32_t y, uint8_t p1)
{
    // Logged before a slot is looked for, so a call that finds the pool full still shows up and
    // returns null.
    ShotCalls_Stub.push_back("SpawnPlayerShot(" + std::to_string(row) + "," + std::to_string(x) + "," +
                             std::to_string(y) + "," + std::to_string(p1) + ")");
    for (PlayerShot_Stub& s : Shots_Stub.shots) {
        if (s.live) {
            continue;
        }
        s = PlayerShot_Stub{};
        s.live = true;
        s.weapon = row;
        s.p1 = p1;
        s.pierceStrength = p1;
        s.x = x * 512;
        s.y = y * 512;
        // The first free slot is reused but linked at the tail, so the list keeps spawn order
        // whatever the slot order is.
        s.previous = Shots_Stub.tail;
        if (Shots_Stub.tail) {
            Shots_Stub.tail->next = &s;
        } else {
            Shots_Stub.head = &s;
        }
        Shots_Stub.tail = &s;
        return &s;
    }
    return nullptr;
}

void KillShot_Stub(PlayerShot_Stub& s)
{
    ShotCalls_Stub.push_back("KillShot");
    // A second kill is logged but does not unlink again.
    if (!s.live) {
        return;
    }
    // The links inside s are left alone, so a loop standing on it can still read its next.
    s.live = false;
    if (s.previous) {
        s.previous->next = s.next;
    } else {
        Shots_Stub.head = s.next;
    }
    if (s.next) {
        s.next->previous = s.previous;
    } else {
        Shots_Stub.tail = s.previous;
    }
}

void KillBeamChain_Stub(PlayerShot_Stub& head)
{
    ShotCalls_Stub.push_back("KillBeamChain");
    // Only the head is removed, and the log gets two lines: KillBeamChain, then KillShot.
    KillShot_Stub(head);
}

void Schuss_HitEnemy_Stub(PlayerShot_Stub& shot, GameObject&, uint8_t)
{
    ShotCalls_Stub.push_back("Schuss_HitEnemy");
    // Both strengths drop to 0, so a caller that needs the damage must read it before this call.
    shot.hitStrength = 0;
    shot.pierceStrength = 0;
}
void Hypershot_HitEnemy_Stub(PlayerShot_Stub& shot, GameObject&, uint8_t)
{
    ShotCalls_Stub.push_back("Hypershot_HitEnemy");
    shot.hitStrength = 0;
    shot.pierceStrength = 0;
}
void Beam_HitEnemy_Stub(PlayerShot_Stub& shot, GameObject&)
{
    ShotCalls_Stub.push_back("Beam_HitEnemy");
    shot.hitStrength = 0;
    shot.pierceStrength = 0;
}
void Bounce_UpdateEnd_Stub(PlayerShot_Stub&) {}
void Xray_UpdateEnd_Stub(PlayerShot_Stub&) {}
void AddPodSlice_Stub(int n) { ShotCalls_Stub.push_back("AddPodSlice(" + std::to_string(n) + ")"); }
