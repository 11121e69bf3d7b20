// The render queue: every primitive of the library is staged here and drawn
// at a flush (the end of the frame, a full staging area, or the release of a
// texture still referred to by a batch).
//
// Primitives reserve vertices and indices in the staging arrays; runs of the
// same kind (and, for textured triangles, the same texture) merge into one
// batch. Render-target, render-state and scissor changes are queued between
// batches as commands. Flush replays everything in order on the raster
// device and empties the queue.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "raster_device.h"

class QVD_Texture;

namespace qvd::render {

using QueueVertex = raster::Vertex;

enum BatchKind : uint32_t {
    kBatchTextured = 1,
    kBatchUntextured = 2,
    kBatchLines = 3,
    kBatchRenderTarget = 4,  // texture: the target (null = the screen)
    kBatchRenderState = 5,   // first_vertex: selector, end_vertex: value
    kBatchScissor = 6,       // first_vertex: x | y << 16, end_vertex: w | h << 16 (16 bits each)
};

// For command kinds the first two words carry the command's data.
struct QueueBatch {
    uint32_t first_vertex;
    uint32_t end_vertex;
    uint32_t first_index;
    uint32_t end_index;
    QVD_Texture* texture;
    uint32_t kind;
};

struct Reservation {
    QueueVertex* vertices;
    uint16_t* indices;
    uint16_t base;  // vertex number of vertices[0]; indices are written as base + local
};

// How the queue reaches the pixels of a texture. The library installs the
// surfaces' functions; tests install their own.
struct TextureAccess {
    // 32-bit ARGB view of a texture to sample (empty when unavailable).
    raster::TextureView (*sample)(const QVD_Texture* texture);
    // View of a texture to draw into (empty when it cannot be a target).
    raster::TargetView (*target)(QVD_Texture* texture);
    // The texture's width and height.
    void (*size)(const QVD_Texture* texture, int* width, int* height);
};

class RenderQueue {
public:
    static constexpr uint32_t kVertexCapacity = 16384;
    static constexpr uint32_t kIndexCapacity = 32768;

    RenderQueue();
    ~RenderQueue();
    RenderQueue(const RenderQueue&) = delete;
    RenderQueue& operator=(const RenderQueue&) = delete;

    // Allocates the staging arrays and takes the device's back buffer
    // (device may be null: flushes then only empty the queue).
    void Reset(raster::Device* device);
    // Frees the staging arrays and drops the device.
    void Release();

    // Reserves n vertices and m indices for a primitive of the given kind
    // (1 to 3). Flushes first when the staging arrays cannot take them.
    // Throws InternalException when n or m exceed the capacity on their own.
    Reservation Reserve(uint32_t n, uint32_t m, QVD_Texture* texture, uint32_t kind);
    // Appends a command (kinds 4 to 6); the next primitive starts a new batch.
    void AddCommand(const QueueBatch& batch);
    // Draws the queued batches in order and empties the queue.
    void Flush();
    // Flushes when some batch refers to the texture, counting the target a
    // previous flush left bound while queued drawing still goes there; then
    // unbinds the texture from the device if it is still its target.
    void FlushIfTextureQueued(const QVD_Texture* texture);
    bool IsTextureQueued(const QVD_Texture* texture) const;
    // The texture target the device has bound since the last flush (null:
    // the screen).
    const QVD_Texture* BoundTarget() const { return bound_target_; }

    void SetTextureAccess(const TextureAccess& access) { access_ = access; }
    const TextureAccess& GetTextureAccess() const { return access_; }
    raster::Device* Device() const { return device_; }

    // Inspection, for tests.
    const std::vector<QueueBatch>& Batches() const { return batches_; }
    uint32_t VertexCount() const { return vertex_count_; }
    uint32_t IndexCount() const { return index_count_; }
    const QueueVertex* Vertices() const { return vertices_.get(); }
    const uint16_t* Indices() const { return indices_.get(); }
    uint32_t FlushCount() const { return flush_count_; }

private:
    void EnsureStaging();
    void Replay(const QueueBatch& batch);

    std::unique_ptr<QueueVertex[]> vertices_;
    std::unique_ptr<uint16_t[]> indices_;
    uint32_t vertex_count_ = 0;
    uint32_t index_count_ = 0;
    int last_mergeable_ = -1;  // index into batches_, or -1
    std::vector<QueueBatch> batches_;
    raster::Device* device_ = nullptr;
    TextureAccess access_;
    uint32_t flush_count_ = 0;
    // The render target the device was left with by the last replay: queued
    // drawing before the next target command goes into it.
    const QVD_Texture* bound_target_ = nullptr;
    // Target views of the flush in progress (kept alive until the scene ends).
    std::vector<raster::TextureView> texture_views_;
    std::vector<raster::TargetView> target_views_;
};

}  // namespace qvd::render
