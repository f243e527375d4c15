/*
 * Copies element by element through btScalar, so it works whether Bullet is built with floats or
 * doubles; matrices are sixteen floats in OpenGL layout, with the translation in elements 12 to
 * 14, and vectors are three.
 */
#pragma once
// Conversions between the interface's float matrices and vectors and Bullet's types.
#include <LinearMath/btTransform.h>

namespace vxphys {

inline btTransform TransformFromMatrix(const float* m) {
  btScalar s[16];
  for (int i = 0; i < 16; ++i) s[i] = btScalar(m[i]);
  btTransform t;
  t.setFromOpenGLMatrix(s);
  return t;
}

inline void MatrixFromTransform(const btTransform& t, float* m) {
  btScalar s[16];
  t.getOpenGLMatrix(s);
  for (int i = 0; i < 16; ++i) m[i] = float(s[i]);
}

inline btVector3 VectorFrom(const float* v) { return btVector3(v[0], v[1], v[2]); }

inline void StoreVector(const btVector3& v, float* out) {
  out[0] = float(v.x());
  out[1] = float(v.y());
  out[2] = float(v.z());
}

}  // namespace vxphys
