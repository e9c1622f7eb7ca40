#pragma once

#include "tests/common/time_scale.hpp"

namespace gtk_test {

using test_common::scaled;

}  // namespace gtk_test
