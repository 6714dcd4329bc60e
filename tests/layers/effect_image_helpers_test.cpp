// The image routines of the ten catalogue effects, on small synthetic images.
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "layers/effect_image_helpers.h"

TEST(EffectImageHelpers, Placeholder) { SUCCEED(); }
