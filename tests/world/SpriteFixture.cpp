/*
 * Expands KEL_DEFINE_CLASS for three test classes, each under its own name.
 */
#include "world/SpriteFixture.h"

KEL_DEFINE_CLASS(TestBehavior, "TestBehavior")
KEL_DEFINE_CLASS(TestVariable, "TestVariable")
KEL_DEFINE_CLASS(TestThing, "TestThing")
