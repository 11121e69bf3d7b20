/* libilbm: a small reader of IFF ILBM pictures, loaded by name.
 *
 * The caller supplies the file access as two functions; the reader never
 * opens files itself and never throws. See README.md for the formats read.
 */
#ifndef LIBILBM_H
#define LIBILBM_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define LIBILBM_API __attribute__((visibility("default")))

/* Reads up to count bytes into buffer; returns the number of bytes read. */
typedef int32_t (*libilbm_ReadFn)(void* context, void* buffer, uint32_t count);
/* Seeks like fseek (origin 0 start, 1 current, 2 end); returns 0 on success. */
typedef int32_t (*libilbm_SeekFn)(void* context, int32_t offset, int32_t origin);

/* Pixel formats of the result, numbered as the graphics library numbers them. */
enum {
    LIBILBM_FORMAT_P8 = 1,       /* one palette index per byte */
    LIBILBM_FORMAT_R8G8B8 = 5,   /* bytes red, green, blue */
    LIBILBM_FORMAT_A8R8G8B8 = 6  /* 32-bit 0xAARRGGBB, bytes blue, green, red, alpha */
};

/* Results of libilbm_Load. */
enum {
    LIBILBM_OK = 0,
    LIBILBM_FILE_ERROR = 1,     /* the read or seek function failed or came up short */
    LIBILBM_PARSE_ERROR = 2,    /* damaged or inconsistent picture */
    LIBILBM_NOT_HANDLED = 3,    /* not a FORM ILBM */
    LIBILBM_OUT_OF_MEMORY = 4,
    LIBILBM_NOT_SUPPORTED = 5   /* HAM, unknown compression, unusual plane counts */
};

/* The decoded picture. A handle points at this record. */
typedef struct libilbm_Image {
    int32_t width;
    int32_t height;
    uint8_t* pixels;        /* row 0 first */
    int32_t pitch;          /* bytes from one row to the next */
    int32_t format;         /* LIBILBM_FORMAT_* */
    uint16_t paletteCount;  /* entries of palette used (P8 only, at most 256) */
    uint8_t palette[256][3];/* red, green, blue */
} libilbm_Image;

/* A new handle with the file access functions; null when out of memory. */
LIBILBM_API void* libilbm_Create(libilbm_ReadFn read, libilbm_SeekFn seek);
/* Reads a picture from the current position of the file; bytesToEnd is the
 * number of bytes from there to the end of the file. Returns LIBILBM_*.
 * On success the handle's libilbm_Image holds the picture. */
LIBILBM_API int32_t libilbm_Load(void* handle, void* context, uint32_t bytesToEnd);
/* Frees the decoded pixels and the handle. Null is ignored. */
LIBILBM_API void libilbm_Free(void* handle);
/* Frees the decoded pixels only; the handle can load again. */
LIBILBM_API void libilbm_Unload(void* handle);

#ifdef __cplusplus
}
#endif

#endif
