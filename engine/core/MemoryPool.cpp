/*
 * Hands out fixed-size blocks from larger chunks. Free blocks form a linked list whose links sit
 * in the blocks themselves, so bookkeeping costs no extra space but a freed block's first bytes
 * are overwritten. Chunks go back only when the pool is destroyed, and no lock guards the list.
 */
#include "engine/core/MemoryPool.h"

#include <cstring>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KEL_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KEL_ASAN 1
#endif
#ifdef KEL_ASAN
#include <sanitizer/asan_interface.h>
// Free blocks are poisoned, so a use after free is caught inside a pool too.
#define KEL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define KEL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define KEL_POISON(p, n) ((void)(p), (void)(n))
#define KEL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {
constexpr std::uint32_t kAlign = alignof(std::max_align_t);

std::uint32_t RoundBlock(std::uint32_t size) {
    if (size == 0) size = 1;
    if (size < sizeof(void*)) size = sizeof(void*);
    // Rounds up: with an alignment of 16, a size of 20 becomes 32.
    return (size + kAlign - 1) / kAlign * kAlign;
}

void* LinkOf(void* block) {
    // Only the link is opened for reading; Alloc opens the rest.
    KEL_UNPOISON(block, sizeof(void*));
    void* next;
    std::memcpy(&next, block, sizeof(void*));
    return next;
}

void SetLink(void* block, void* next) { std::memcpy(block, &next, sizeof(void*)); }
}  // namespace

MemoryPool::MemoryPool(std::uint32_t blockSize, std::uint32_t blocksPerChunk, bool noGrowth)
    : blockSize_(RoundBlock(blockSize)), blocksPerChunk_(blocksPerChunk ? blocksPerChunk : 1), noGrowth_(noGrowth) {}

MemoryPool::~MemoryPool() {
    while (chunks_) {
        Chunk* c = chunks_;
        chunks_ = c->next;
        // Lifts the poison before the general allocator gets the memory back. Blocks still in use
        // vanish too, without their destructors running.
        KEL_UNPOISON(c->memory, static_cast<std::size_t>(blockSize_) * blocksPerChunk_);
        ::operator delete(c->memory, std::align_val_t(kAlign));
        delete c;
    }
}

void* MemoryPool::Alloc() {
    if (!free_) {
        // A no-growth pool still takes its first chunk, on the first Alloc.
        if (noGrowth_ && hasChunk_) return nullptr;
        const std::size_t bytes = static_cast<std::size_t>(blockSize_) * blocksPerChunk_;
        auto* memory = static_cast<unsigned char*>(::operator new(bytes, std::align_val_t(kAlign)));
        chunks_ = new Chunk{memory, chunks_};
        hasChunk_ = true;
        // Thread the blocks in address order.
        for (std::uint32_t i = 0; i < blocksPerChunk_; ++i) {
            unsigned char* b = memory + static_cast<std::size_t>(i) * blockSize_;
            SetLink(b, i + 1 < blocksPerChunk_ ? b + blockSize_ : nullptr);
        }
        KEL_POISON(memory, bytes);
        free_ = memory;
    }
    void* block = free_;
    free_ = LinkOf(block);
    KEL_UNPOISON(block, blockSize_);
    return block;
}

void MemoryPool::Free(void* block) {
    if (!block) return;
    // The link must be written before the block is poisoned. The block must come from this pool
    // and not be free already, or the list is corrupted.
    SetLink(block, free_);
    free_ = block;
    KEL_POISON(block, blockSize_);
}

std::uint32_t MemoryPool::ChunkCount() const {
    std::uint32_t n = 0;
    for (Chunk* c = chunks_; c; c = c->next) ++n;
    return n;
}
