/*
 * Makes, copies and stores pooled objects that carry one 32-bit value. A class record ties the
 * class name to the factory, and GetClassName reads the name back from it. Cloning and creating
 * turn a failed allocation into null, so callers must test the result.
 */
#include "game/Hpdata.h"

#include <new>

#include "engine/core/Stream.h"

KEL_DEFINE_POOL(hpdata)

const ClassRecord& hpdata::ClassRecordOf() {
    static const ClassRecord record("hpdata", &CreateHpdata);
    return record;
}

namespace {
// Registered at static initialisation, after the pool above.
[[maybe_unused]] const ClassRecord& kHpdataRecord = hpdata::ClassRecordOf();
}  // namespace

const char* hpdata::GetClassName() const { return ClassRecordOf().Name(); }

node* hpdata::Clone() const {
    try {
        return new hpdata(*this);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void hpdata::Load(Stream& stream) { stream.ReadU32(&hp); }

void hpdata::Save(Stream& stream) const { stream.WriteU32(hp); }

node* CreateHpdata() {
    try {
        return new hpdata();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
