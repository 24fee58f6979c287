/*
 * Supplies board data that a test can loop over: coordinate pairs go through MakeTiles into tile
 * records, and AllBoards joins each resulting list to its map name. Tests use the name to pick the
 * expected value and to say in a failure message which board broke. Nothing is shared between
 * callers, since each call builds the lists afresh, so a test may change what it gets. MakeTiles
 * also serves alone for layouts that no board has.
 */
#pragma once
// The eight boards in board order, written out from the map tables so these tests do not depend
// on the local match generator.
#include <string>
#include <utility>
#include <vector>

#include "Scripts/Match/Entities/TileEntity.h"

namespace Whitmoor::Tests {

// One board under test. Map is the short name, such as "4A", that tests look up or compare as
// text, so a changed spelling breaks those lookups rather than the build.
struct Board {
    std::string Map;
    std::vector<Scripts::Match::Entities::TileEntity> Tiles;
};

// Turns each {x, z} pair into one tile, keeping the order given and leaving the tile's second
// value false. It checks nothing: duplicates, gaps and an empty list pass straight through, which
// lets tests build extents that the rules must reject.
inline std::vector<Scripts::Match::Entities::TileEntity> MakeTiles(
    std::vector<std::pair<int, int>> positions) {
    std::vector<Scripts::Match::Entities::TileEntity> tiles;
    for (const auto& [x, z] : positions) {
        tiles.push_back({{x, z}, false});
    }
    return tiles;
}

// Three extents occur. 4A and 5A reach x 3 and z 2, 6A to 6C reach x 4 and z 3, and 6D to 6F reach
// x 5 and z 2. The camera and largest-z tests rest on these maxima, so a changed coordinate can
// move a board into another group. Tiles run by x and then by z within each board.
inline std::vector<Board> AllBoards() {
    return {
        {"4A", MakeTiles({{0, 1}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}, {3, 1}})},
        {"5A", MakeTiles({{0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}, {3, 0}, {3, 1}})},
        {"6A", MakeTiles({{0, 2},
                          {1, 1},
                          {1, 2},
                          {1, 3},
                          {2, 0},
                          {2, 1},
                          {2, 2},
                          {2, 3},
                          {3, 0},
                          {3, 1},
                          {3, 2},
                          {4, 1}})},
        {"6B", MakeTiles({{0, 1},
                          {1, 1},
                          {1, 2},
                          {1, 3},
                          {2, 0},
                          {2, 1},
                          {2, 2},
                          {2, 3},
                          {3, 0},
                          {3, 1},
                          {3, 2},
                          {4, 2}})},
        {"6C", MakeTiles({{0, 2},
                          {0, 3},
                          {1, 1},
                          {1, 2},
                          {1, 3},
                          {2, 1},
                          {2, 2},
                          {3, 0},
                          {3, 1},
                          {3, 2},
                          {4, 0},
                          {4, 1}})},
        {"6D", MakeTiles({{0, 2},
                          {1, 1},
                          {1, 2},
                          {2, 0},
                          {2, 1},
                          {2, 2},
                          {3, 0},
                          {3, 1},
                          {3, 2},
                          {4, 0},
                          {4, 1},
                          {5, 0}})},
        {"6E", MakeTiles({{0, 1},
                          {1, 1},
                          {1, 2},
                          {2, 0},
                          {2, 1},
                          {2, 2},
                          {3, 0},
                          {3, 1},
                          {3, 2},
                          {4, 0},
                          {4, 1},
                          {5, 1}})},
        {"6F", MakeTiles({{0, 1},
                          {1, 0},
                          {1, 1},
                          {1, 2},
                          {2, 0},
                          {2, 1},
                          {3, 1},
                          {3, 2},
                          {4, 0},
                          {4, 1},
                          {4, 2},
                          {5, 1}})},
    };
}

}  // namespace Whitmoor::Tests
