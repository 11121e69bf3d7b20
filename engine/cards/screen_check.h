// The rules every full-screen loop keeps, as checks with a clear message:
// no bank is current when a screen switches banks or prints text, and a
// screen gives its bank textures and surfaces back newest first, so that the
// pools end as deep as they started.
#pragma once

#include <cstdint>

struct SpriteBank;

// Makes the bank current for blended drawing. Throws InternalException
// naming the screen when another bank is still current.
void ScreenUseBankBlended(const char* screen, SpriteBank& bank);

// FreeBankTexture with a clear message (naming the screen and the bank)
// when the texture is not the newest in the pool.
void ScreenFreeBankTexture(const char* screen, int32_t bankId);
// UnloadBankById, checked the same way.
void ScreenUnloadBank(const char* screen, int32_t bankId);

// The bank id of a bank's file name ("gameover1"), or -1.
int32_t BankIdOfName(const char* name);

// Notes the pool depths at the start of a screen; Finish() checks that they
// are the same again and throws InternalException naming the screen when not.
class ScreenPoolCheck {
public:
    explicit ScreenPoolCheck(const char* screen);
    void Finish() const;

private:
    const char* screen_;
    int textures_;
    int surfaces_;
};

// BlitFrame of the current bank, recorded in the call-order log as
// "Blit(frame,x,y,AAAAAAAA)" (and ",BBBBBBBB" when colour B is not 0) while
// a log is installed.
void ScreenBlit(int frame, int32_t x, int32_t y, uint32_t colourA, uint32_t colourB = 0);

// The parts of a screen's frame: the input of the frame (library update,
// events drained unread, live masks), and the white backdrop that every
// screen draws first (frame timer, render state, Z 8, 640 x 480 white).
void ScreenFrameInput();
void ScreenWhiteBackdrop();
// Clears the current bank and presents the frame.
void ScreenPresent();
