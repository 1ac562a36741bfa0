#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/core/Stream.h"

TEST(Random, NewGeneratorSequence) {
    Random r;
    EXPECT_DOUBLE_EQ(r.Next(), 0.4159993566572666);
}
