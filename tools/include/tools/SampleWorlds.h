#pragma once
// The sample world files that are too regular to write by hand: the maze of data/worlds/maze.json
// and the room of crates of data/worlds/crates.json. Each is the whole file's text, one scene
// object per line, with the stored scene's two spot lights and a camera.
#include <string>

// The maze's plan, as seen from above with +X to the right and +Z down: rows of 11 characters,
// '#' a wall, '.' open. Odd rows and columns are the 5 x 5 cells (50 apart, the walls 4 thick
// and 20 high, so corridors are 46 wide between them), even ones the walls between cells and the
// posts at their corners. The entrance is the gap on the right (+X), where the robot starts; the
// exit is the gap on the left.
inline constexpr const char* kMazePlan[] = {
    "###########",  //
    "#.....#...#",  //
    "#.###.#.#.#",  //
    "#.#...#.#.#",  //
    "#.#.###.#.#",  //
    "#.#.#...#..",  //
    "#.#.#.#####",  //
    "..#...#...#",  //
    "#.#####.#.#",  //
    "#.......#.#",  //
    "###########",  //
};
inline constexpr int kMazePlanSize = 11;
inline constexpr float kMazeCell = 50.0f;
inline constexpr float kMazeWall = 4.0f;
inline constexpr float kMazeWallHeight = 20.0f;

std::string MakeMazeWorld();

// A store room of 440 x 440 inside walls, with pillars, shelves along the walls, tables and
// benches: kCrateRoomStatics static boxes besides the ground. kCrates wooden crates (8 to 10 on a
// side, mass 2, group "wood") stand on the ground apart from each other and from the furniture;
// the first stands just ahead of the robot, which starts at the origin facing -X, so that driving
// forward pushes it down a lane kept free of the others.
inline constexpr int kCrates = 50;
inline constexpr int kCrateRoomStatics = 200;

std::string MakeCratesWorld();
