// Sprite drawing primitives: frames of the current bank drawn as
// rectangles and quads through the library, and the colour helpers of the
// effects.
#pragma once

#include <cstdint>

#include "vantrel_qvd.h"

struct SpriteBank;

// The row about which DrawFrameReflected mirrors (set by the overlay pass).
extern int32_t WaterReflectLine;

void UseBankOpaque(SpriteBank* bank);
void UseBankOpaqueChecked(SpriteBank* bank);
void UseBankBlended(SpriteBank* bank);

// The colour passed for colour A modulating and colour B added:
// alpha of A; each channel min(A + (B >> 1), 511) >> 1.
uint32_t MixColour(uint32_t a, uint32_t b);

void BlitFrame(int frame, int32_t x, int32_t y, uint32_t colourA, uint32_t colourB);
void DrawFrameCore(int frame, int32_t x, int32_t y, uint32_t colourA, uint32_t colourB);
void DrawFramePieces(int frame, int32_t x, int32_t y, uint32_t colourA, uint32_t colourB);
void DrawLayerFrame(int frame, int32_t x, int32_t y, uint32_t colourA, uint32_t colourB);
void DrawLayerFramePieces(int frame, int32_t x, int32_t y, uint32_t colourA, uint32_t colourB);
void DrawFrameScaled(int frame, int32_t x, int32_t y, int32_t scale, uint32_t colourA, uint32_t colourB);
void DrawFrameFlipped(int frame, int32_t x, int32_t y, uint32_t colourA, uint32_t colourB);
void DrawFrameFlippedCore(int frame, int32_t x, int32_t y, uint32_t colourA, uint32_t colourB);
void DrawFrameTurned(int frame, int32_t x, int32_t y, int32_t shift, bool clockwise, uint32_t colourA,
                     uint32_t colourB);
void DrawFrameTurnedCore(int frame, int32_t x, int32_t y, int32_t shift, bool clockwise, uint32_t colourA,
                         uint32_t colourB);
void DrawFrameTurnedScaled(int frame, int32_t x, int32_t y, int32_t scale, bool clockwise, uint32_t colourA,
                           uint32_t colourB);
void DrawFrameReflected(int frame, int32_t x, int32_t y, uint32_t colourA, uint32_t colourB);
// table: 60 colours, one per 8 screen rows.
void DrawFrameGradient(int frame, uint32_t colour, const uint32_t* table, int32_t x, int32_t y);

enum class FogVariant { SpriteUpright, SpriteFlipped, CoreUpright, CoreFlipped };
void DrawFrameFogged(FogVariant variant, int frame, int32_t x, int32_t y, uint32_t colourA, int32_t fogOffset);

// corners: top left, top right, bottom left, bottom right (x, y pairs).
void DrawBankQuad(QVD_ShortRect source, const int32_t corners[8], uint32_t colourA, uint32_t colourB);
void DrawBankQuad4(const uint32_t coloursA[4], QVD_ShortRect source, const QVGR::Rect& destination,
                   const uint32_t coloursB[4]);

uint32_t LerpArgb(uint32_t c1, uint32_t c2, int32_t n);
uint32_t LerpRgb(uint32_t c1, uint32_t c2, int32_t n);
uint32_t LerpRgbQuarter(uint32_t c1, uint32_t c2, int32_t n);
uint32_t ScaleRgb(int32_t n, uint32_t c);
// The tinted fog (FogTinted, filled by FogTint) at screen (x - offset, y).
uint32_t SampleFogColour(int32_t x, int32_t y, int32_t offset);
