#pragma once
// The static meshes of the sample worlds in data/worlds/meshes/, made here rather than modelled
// by hand. Each is a closed solid in world units, Y up, its origin where the world file places it
// (a world does not re-centre a mesh): on the ground, at the side the robot comes from. The robot
// drives toward -X, so each opens or rises toward -X from its origin.
#include "tools/MeshWriters.h"

// A parking bay: a U of three walls without a floor, open toward +X, its mouth's centre at the
// origin. Inside it is kBayInnerDepth deep (x -45..0) and kBayInnerWidth wide (z -20..20): room for
// the stock robot (25 wide over the tyres, 30 long) with a few units to spare on each side.
inline constexpr float kBayInnerWidth = 40.0f;
inline constexpr float kBayInnerDepth = 45.0f;
inline constexpr float kBayHeight = 15.0f;
inline constexpr float kBayWall = 3.0f;
TTriangleMesh MakeBayMesh();

// A ramp: a slope rising at kRampDegrees toward -X over kRampRun of ground (x -120..0), then a flat
// plateau kRampPlateau long at the slope's top height that ends in a drop; kRampWidth wide
// (z -30..30), the foot's edge at the origin.
inline constexpr double kRampDegrees = 10.0;
inline constexpr float kRampRun = 120.0f;
inline constexpr float kRampPlateau = 60.0f;
inline constexpr float kRampWidth = 60.0f;
// The plateau's height, 120 tan 10 degrees (about 21.16), as the file holds it.
float RampHeight();
TTriangleMesh MakeRampMesh();

// A tunnel: a half-round arch over a corridor of twice kTunnelInnerRadius (60, the sample
// corridors' width), its walls kTunnelWall thick, kTunnelLength long toward -X from the origin,
// the centre of its entrance on the ground. Its feet stand where the corridor's walls would.
inline constexpr float kTunnelInnerRadius = 30.0f;
inline constexpr float kTunnelWall = 4.0f;
inline constexpr float kTunnelLength = 60.0f;
inline constexpr int kTunnelSegments = 24;
TTriangleMesh MakeTunnelMesh();
