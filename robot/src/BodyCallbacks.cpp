/*
 * Takes the weight from the mass the engine holds at each call, so a changed mass needs no update
 * here, and copies poses to the visuals.
 */
#include "robot/BodyCallbacks.h"

#include <glm/gtc/type_ptr.hpp>

#include "physics/Newton.h"
#include "scene/GLBaseSceneObject.h"

void ApplyGravity(NewtonBody* body) {
  float mass, ixx, iyy, izz;
  NewtonBodyGetMassMatrix(body, &mass, &ixx, &iyy, &izz);
  const float weight[3] = {0.0f, -kGravity * mass, 0.0f};
  NewtonBodyAddForce(body, weight);
}

void SetBodyTransform(NewtonBody* body, const float* matrix) {
  if (auto* visual = static_cast<TGLBaseSceneObject*>(NewtonBodyGetUserData(body)))
    visual->SetMatrix(glm::make_mat4(matrix));
}
