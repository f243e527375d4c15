#pragma once
// The physics bodies of a world model's objects and the material pairs of their groups.
#include <map>
#include <string>
#include <vector>

#include "world/WorldModel.h"

struct NewtonWorld;
struct NewtonBody;

// The engine's group ids of a world's material group names; "default" is the engine's default
// group, every other name gets a group of its own the first time it is asked for.
// ids holds them for as long as the world lives.
class TMaterialGroups {
 public:
  TMaterialGroups(NewtonWorld* world, std::map<std::string, int>& ids);
  int Id(const std::string& name);

 private:
  NewtonWorld* FWorld;
  std::map<std::string, int>& FIds;
};

// A static body standing as body.object, at its object's absolute pose.
NewtonBody* CreateStaticBody(NewtonWorld* world, const TBodyModel& body, int group);
// A body under weight that moves body.object, starting at its object's absolute pose.
NewtonBody* CreateMovingBody(NewtonWorld* world, const TBodyModel& body, int group);
// Sets the model's material pairs; "tyre" stands for each of tyreGroups (every robot's tyres).
void SetContactPairs(NewtonWorld* world, const TWorldModel& model, TMaterialGroups& groups,
                     const std::vector<int>& tyreGroups);
