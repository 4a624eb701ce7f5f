#pragma once
// The changes of the working picture's pixel grid that stay until the next save:
// quarter turns and the crop, in the order they were made.
#include <cstdint>
#include <vector>

enum class PictureStep : std::uint8_t { TurnLeft, TurnRight, Crop };

using PictureSteps = std::vector<PictureStep>;
