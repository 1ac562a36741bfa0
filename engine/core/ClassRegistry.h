#pragma once
// Objects created by class name: every class that is saved or made by name
// has one static ClassRecord, registered before main runs.
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/String.h"

using ClassFactory = node* (*)();

class ClassRecord {
public:
    // Class names have at most 31 characters (they fill a 32-byte field).
    ClassRecord(const char* name, ClassFactory factory);
    ClassRecord(const ClassRecord&) = default;
    const char* Name() const { return name_.c_str(); }
    ClassFactory Factory() const { return factory_; }

private:
    String name_;
    ClassFactory factory_;
};

// The registry, created on first use so that registration does not depend on
// the order of static initialisers.
std::vector<ClassRecord>& GetClassRegistry();

// A new default object of the named class (exact, with case); null when no
// class has that name.
node* CreateObjectByClassName(const char* name);

// In a class body: the factory and GetClassName of a registered class.
#define KEL_DECLARE_CLASS(Cls)                  \
public:                                         \
    static node* CreateInstance();              \
    static const ClassRecord& ClassRecordOf();  \
    const char* GetClassName() const override;

// In the class's .cpp: the static record, registered at start-up.
#define KEL_DEFINE_CLASS(Cls, NameText)                                                \
    node* Cls::CreateInstance() { return new Cls(); }                              \
    const ClassRecord& Cls::ClassRecordOf() {                                      \
        static const ClassRecord record(NameText, &Cls::CreateInstance);               \
        return record;                                                             \
    }                                                                              \
    const char* Cls::GetClassName() const { return ClassRecordOf().Name(); }       \
    namespace {                                                                    \
    [[maybe_unused]] const ClassRecord& kel_class_record_##Cls = Cls::ClassRecordOf(); \
    }
