#pragma once
// The game's user-data class: one hit-point value that the engine can attach
// to its objects. This game's content attaches it to none; the one object is
// the prototype in UserDataClassTable, which the engine owns and frees with
// its tables at shut-down.
#include <cstdint>

#include "engine/core/ClassRegistry.h"
#include "engine/core/MemoryPool.h"
#include "engine/core/Node.h"

class hpdata : public node {
    KEL_POOLED_CLASS(hpdata)

public:
    static const ClassRecord& ClassRecordOf();
    hpdata() = default;
    hpdata(const hpdata& other) = default;
    ~hpdata() override = default;

    node* Clone() const override;  // null when no block can be had
    void Load(Stream& stream) override;
    void Save(Stream& stream) const override;
    const char* GetClassName() const override;  // "hpdata"

    std::uint32_t hp = 10000;
};

// The registered factory: a default hpdata from the pool, or null.
node* CreateHpdata();
