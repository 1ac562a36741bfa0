#pragma once
// Fixed-size block allocator with a free list: storage is taken a chunk of
// blocks at a time and a freed block is the next one handed out.
#include <cstddef>
#include <cstdint>
#include <new>

class MemoryPool {
public:
    // A block holds at least a pointer (the free-list link) and is a multiple
    // of the platform's largest alignment; a size or count of 0 counts as 1.
    MemoryPool(std::uint32_t blockSize, std::uint32_t blocksPerChunk, bool noGrowth = false);
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // A free block, or null when a no-growth pool has used up its chunk.
    void* Alloc();
    void Free(void* block);

    std::uint32_t BlockSize() const { return blockSize_; }
    std::uint32_t BlocksPerChunk() const { return blocksPerChunk_; }
    std::uint32_t ChunkCount() const;

private:
    struct Chunk {
        unsigned char* memory;
        Chunk* next;
    };
    Chunk* chunks_ = nullptr;
    void* free_ = nullptr;
    std::uint32_t blockSize_;
    std::uint32_t blocksPerChunk_;
    bool noGrowth_;
    bool hasChunk_ = false;
};

// In the body of a class made in numbers: its storage comes from a pool of
// 128-block chunks. A request larger than the block (a derived class without
// a pool of its own) goes to the general allocator instead of overflowing.
#define KEL_POOLED_CLASS(Cls)                                                      \
public:                                                                            \
    static MemoryPool& Pool();                                                     \
    static void* operator new(std::size_t size) {                                  \
        if (size > Pool().BlockSize()) return ::operator new(size);                \
        void* p = Pool().Alloc();                                                  \
        if (!p) throw std::bad_alloc();                                            \
        return p;                                                                  \
    }                                                                              \
    static void operator delete(void* p, std::size_t size) {                       \
        if (!p) return;                                                            \
        if (size > Pool().BlockSize())                                             \
            ::operator delete(p);                                                  \
        else                                                                       \
            Pool().Free(p);                                                        \
    }

#define KEL_DEFINE_POOL(Cls)                                             \
    MemoryPool& Cls::Pool() {                                            \
        static MemoryPool pool(static_cast<std::uint32_t>(sizeof(Cls)), 128); \
        return pool;                                                     \
    }                                                                    \
    namespace {                                                          \
    [[maybe_unused]] MemoryPool& kel_pool_##Cls = Cls::Pool();           \
    }
