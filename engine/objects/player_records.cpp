/*
 * Holds the player side's static records and puts each back to its default member values in place,
 * the shot pool piece by piece.
 */
#include "objects/player_records.h"

Player Ship;
ShotPool Shots;
Pod PodRecord;
Pad Pads[2];

void ResetPlayerRecords()
{
    Ship = Player{};
    for (PlayerShot& s : Shots.shots) {
        s = PlayerShot{};
    }
    Shots.head = Shots.tail = nullptr;
    for (uint32_t& w : Shots.bitmap) {
        w = 0;
    }
    Shots.count = 0;
    Shots.updating = 0;
    Shots.passCounter = 0;
    PodRecord = Pod{};
    Pads[0] = Pad{};
    Pads[1] = Pad{};
}
