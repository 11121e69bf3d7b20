// The HUD over the bottom of a level: score, lives, the beam charge gauge
// and the soak gauge, drawn from bank slot 1 ("standard2") by the draw lists
// through the level run's HUD record.
#pragma once

#include <cstdint>

struct Drawable;

// Sprite pass: score, lives, the panel and the two gauges.
void HudDraw(Drawable& record);
// Core pass: the panel's core rectangles.
void HudBackdrop(Drawable& record);

// Up to three quads of the current bank's texture rows y .. y + height: the
// left cap (texture x 0), the stretched middle (x 8) and the right cap (x 16).
void DrawGaugeBar(int32_t x, int32_t y, int32_t height, int32_t fullLength, uint32_t colourA, uint32_t colourB,
                  int32_t textureY, int32_t filled);
// Characters as frames c - 38 ('0'..'9' are frames 10..19), 25 px apart;
// a space draws nothing.
void DrawDigitString(const char* text, int32_t x, int32_t y);

// The filled length of a gauge: ceil(value x full / maximum), held to 0..full.
int32_t GaugeFill(int32_t value, int32_t fullLength, int32_t maximum);
// The grey of a gauge's blink: ((512 - sine((2 phase + 128) & 511)) >> 2) x strength >> 8.
int32_t GaugeBlink(uint8_t phase, int32_t strength);
