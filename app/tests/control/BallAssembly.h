#pragma once
// A parts-data pair written for the program to open: one part, a ball of triangles in an OBJ file, placed `count`
// times on a square grid, its parts list and its placement file side by side in `folder`.
#include <filesystem>

struct BallAssembly {
    std::filesystem::path partsList;
    std::filesystem::path placeInfo;
};

// `rings` bands of twice as many triangles round: 4 * rings * rings triangles per ball of radius 1, `spacing`
// apart.
BallAssembly WriteBallAssembly(const std::filesystem::path& folder, int count, int rings, double spacing);
